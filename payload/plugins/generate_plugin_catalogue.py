#!/usr/bin/env python3
"""Makes the installer's plugin registration table and the payload's plugin files from the
plugin catalogue (plugin_catalogue.txt), so that what the installer registers is always what
the plugin files declare.

  generate_plugin_catalogue.py table <catalogue> <output .cpp>
      the C++ table of registrations for the installer (library qzplugins)
  generate_plugin_catalogue.py files <catalogue> <output folder> <output list>
      the plugin files under <output folder>/<archive path>, and the list of their archive
      paths (UTF-8, "/" separators, one a line, in archive order)

The catalogue is checked on the way: GUID forms, one letter case per GUID, each library and
source once, and one preset word per control of the plugin's source. A catalogue that fails
a check stops the build and writes nothing.
"""

import os
import re
import shutil
import sys

GUID_FORM = re.compile(r"^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$")
TOKEN = re.compile(r'"((?:[^"\\]|\\.)*)"|(\S+)')


class CatalogueError(Exception):
    pass


class Text:
    """A text of the catalogue: characters, and raw bytes that are written as they are."""

    def __init__(self, parts):
        self.parts = parts  # str for characters, int for a raw byte

    @staticmethod
    def plain(value):
        return Text([value])

    def gbk(self):
        return b"".join(p.encode("gbk") if isinstance(p, str) else bytes([p]) for p in self.parts)

    def __add__(self, other):
        return Text(self.parts + other.parts)

    def cpp_literal(self):
        out = '"'
        after_escape = False
        for part in self.parts:
            if isinstance(part, int):
                out += "\\x%02X" % part
                after_escape = True
                continue
            for ch in part:
                if after_escape and ch in "0123456789abcdefABCDEF":
                    out += '" "'  # a hex digit would continue the escape
                after_escape = False
                out += {"\\": "\\\\", '"': '\\"'}.get(ch, ch)
        return out + '"'


def parse_quoted(body, where):
    parts = []
    i = 0
    while i < len(body):
        ch = body[i]
        if ch != "\\":
            if ord(ch) < 0x20:
                raise CatalogueError(f"{where}: control character in a text")
            if parts and isinstance(parts[-1], str):
                parts[-1] += ch
            else:
                parts.append(ch)
            i += 1
            continue
        escape = body[i + 1:i + 2]
        if escape in ('"', "\\"):
            parts.append(escape)
            i += 2
        elif escape == "x" and re.fullmatch(r"[0-9A-Fa-f]{2}", body[i + 2:i + 4] or ""):
            parts.append(int(body[i + 2:i + 4], 16))
            i += 4
        else:
            raise CatalogueError(f"{where}: unknown escape in a text")
    # Join neighbouring character runs so that each text has one form.
    joined = []
    for part in parts:
        if joined and isinstance(part, str) and isinstance(joined[-1], str):
            joined[-1] += part
        else:
            joined.append(part)
    try:
        Text(joined).gbk()
    except UnicodeEncodeError as error:
        raise CatalogueError(f"{where}: not a GBK text: {error}")
    return Text(joined)


def tokens(line, where):
    result = []
    for quoted, bare in TOKEN.findall(line):
        result.append(parse_quoted(quoted, where) if bare == "" else bare)
    return result


def letter_case(guid):
    groups = guid.split("-")
    if guid == guid.lower():
        return "lower"
    if guid == guid.upper():
        return "upper"
    if groups[2] == groups[2].lower() and all(g == g.upper() for i, g in enumerate(groups) if i != 2):
        return "upper with a lower-case third group"
    return None


class Entry:
    FIXED_TEXT, RELATIVE_PATH, INTEGER, BYTES = "FixedText", "RelativePath", "Integer", "Bytes"

    def __init__(self, kind, value_path, value, note=""):
        self.kind, self.value_path, self.value, self.note = kind, value_path, value, note


class Catalogue:
    def __init__(self):
        self.entries = []
        self.files = []          # (archive path, content bytes), in archive order
        self.libraries = {}      # file name -> list of (guid, name)
        self.sources = {}        # archive path -> {guid, name, controls}
        self.guid_forms = {}     # lower-case guid -> the one form written
        self.keys = {}           # "plugins-key" and "presets-key"

    def key(self, which, where):
        if which not in self.keys:
            raise CatalogueError(f"{where}: no {which} line before this one")
        return self.keys[which]

    def remember_guid(self, guid, where):
        if not GUID_FORM.match(guid):
            raise CatalogueError(f"{where}: {guid} is no GUID")
        if letter_case(guid) is None:
            raise CatalogueError(f"{where}: {guid} mixes letter cases")
        known = self.guid_forms.setdefault(guid.lower(), guid)
        if known != guid:
            raise CatalogueError(f"{where}: {guid} was written before as {known}")

    def pair(self, key, guid, target, name, kind=Entry.FIXED_TEXT):
        self.entries.append(Entry(kind, f"{key}\\{guid}", target))
        self.entries.append(Entry(Entry.FIXED_TEXT, f"{key}\\{guid}.name", name))


def need(args, count, where):
    if len(args) != count:
        raise CatalogueError(f"{where}: expected {count} fields, found {len(args)}")


class Reader:
    """Reads the catalogue line by line; one small handler per kind of line."""

    def __init__(self):
        self.cat = Catalogue()
        self.library = None  # the library that plugin lines belong to
        self.source = None   # the source that control lines belong to

    def line(self, word, args, where):
        handler = getattr(self, "on_" + str(word).replace("-", "_"), None)
        if handler is None:
            raise CatalogueError(f"{where}: unknown line '{word}'")
        if word != "plugin" and word != "library":
            self.library = None
        if word != "control":
            self.source = None
        handler(args, where)

    def on_plugins_key(self, args, where):
        need(args, 1, where)
        self.cat.keys["plugins-key"] = args[0]

    def on_presets_key(self, args, where):
        need(args, 1, where)
        self.cat.keys["presets-key"] = args[0]

    def on_pair(self, args, where):
        need(args, 4, where)
        key, guid, target, name = args
        self.cat.remember_guid(guid, where)
        self.cat.pair(key, guid, target, name)

    def on_integer(self, args, where):
        need(args, 2, where)
        self.cat.entries.append(Entry(Entry.INTEGER, args[0], int(args[1])))

    def on_text(self, args, where):
        need(args, 2, where)
        self.cat.entries.append(Entry(Entry.FIXED_TEXT, args[0], args[1]))

    def on_library(self, args, where):
        need(args, 1, where)
        if args[0] in self.cat.libraries:
            raise CatalogueError(f"{where}: library {args[0]} twice")
        self.library = args[0]
        self.cat.libraries[self.library] = []

    def on_plugin(self, args, where):
        need(args, 2, where)
        if self.library is None:
            raise CatalogueError(f"{where}: plugin outside a library")
        guid, name = args
        self.cat.remember_guid(guid, where)
        self.cat.libraries[self.library].append((guid, name))
        self.cat.pair(self.cat.key("plugins-key", where), guid, Text.plain(self.library), name)

    def on_source(self, args, where):
        if len(args) == 5 and args[3] == "shown":
            archive_path, guid, name_line, _, shown = args
        else:
            need(args, 3, where)
            archive_path, guid, name_line = args
            shown = name_line
        if archive_path in self.cat.sources:
            raise CatalogueError(f"{where}: source {archive_path} twice")
        self.cat.remember_guid(guid, where)
        self.source = {"guid": guid, "name": name_line, "controls": [], "path": archive_path}
        self.cat.sources[archive_path] = self.source
        relative = Text.plain(archive_path.replace("/", "\\"))
        self.cat.pair(self.cat.key("plugins-key", where), guid, relative, shown, kind=Entry.RELATIVE_PATH)

    def on_control(self, args, where):
        need(args, 1, where)
        if self.source is None:
            raise CatalogueError(f"{where}: control outside a source")
        self.source["controls"].append(args[0])

    def on_repeat(self, args, where):
        cat = self.cat
        if not args or args[0] not in cat.libraries:
            raise CatalogueError(f"{where}: repeat of an unknown library")
        rows = cat.libraries[args[0]]
        for step in args[1:]:
            match = re.fullmatch(r"(pair|name|guid):(\d+)", step)
            if not match or not 1 <= int(match.group(2)) <= len(rows):
                raise CatalogueError(f"{where}: bad step {step}")
            guid, name = rows[int(match.group(2)) - 1]
            path = f"{cat.key('plugins-key', where)}\\{guid}"
            if match.group(1) in ("pair", "guid"):
                cat.entries.append(Entry(Entry.FIXED_TEXT, path, Text.plain(args[0])))
            if match.group(1) in ("pair", "name"):
                cat.entries.append(Entry(Entry.FIXED_TEXT, path + ".name", name))

    def on_preset(self, args, where):
        if len(args) < 3:
            raise CatalogueError(f"{where}: a preset needs a GUID, a name and words")
        guid, name, *words = args
        declaring = [s for s in self.cat.sources.values() if s["guid"] == guid]
        if len(declaring) != 1:
            raise CatalogueError(f"{where}: no one source declares {guid}")
        controls = len(declaring[0]["controls"])
        if len(words) != controls:
            raise CatalogueError(f"{where}: {len(words)} words for {controls} controls")
        block = b"".join(int(w, 16).to_bytes(4, "little") for w in words)
        value_path = Text.plain(f"{self.cat.key('presets-key', where)}\\{guid}\\") + name
        note = f"{declaring[0]['path']} {name.cpp_literal()}"
        self.cat.entries.append(Entry(Entry.BYTES, value_path, block, note))


def read_catalogue(path):
    reader = Reader()
    with open(path, encoding="utf-8") as lines:
        for number, raw in enumerate(lines, 1):
            line = raw.strip()
            if line and not line.startswith("#"):
                where = f"{path}:{number}"
                word, *args = tokens(line, where)
                reader.line(word, args, where)
    cat = reader.cat
    for name, plugins in cat.libraries.items():
        cat.files.append((name, library_file(name, plugins)))
    for archive_path, source in cat.sources.items():
        cat.files.append((archive_path, source_file(archive_path, source)))
    return cat


def crlf_lines(lines):
    return b"".join(line + b"\r\n" for line in lines)


def library_file(name, plugins):
    lines = [b"; " + name.encode("gbk") + b" - compiled qZ DSP plugin library (stand-in): its plugins"]
    for guid, display in plugins:
        lines += [b'guid "' + guid.encode("ascii") + b'";', b'name "' + display.gbk() + b'";']
    return crlf_lines(lines)


def source_file(archive_path, src):
    file_name = archive_path.rsplit("/", 1)[-1]
    lines = [b"; " + file_name.encode("gbk") + b" - Tovi DSP source (stand-in): identity and controls",
             b'name "' + src["name"].gbk() + b'";',
             b'guid "' + src["guid"].encode("ascii") + b'";']
    lines += [b'control "' + c.gbk() + b'";' for c in src["controls"]]
    return crlf_lines(lines)


def cpp_string(value):
    return value.cpp_literal() if isinstance(value, Text) else Text.plain(value).cpp_literal()


def write_table(cat, output):
    out = ["// Generated from payload/plugins/plugin_catalogue.txt by generate_plugin_catalogue.py;",
           "// edit the catalogue, not this file.",
           '#include "plugin_registrations.h"',
           "",
           "namespace qz {",
           "namespace {",
           ""]
    blocks = {}
    for entry in cat.entries:
        if entry.kind == Entry.BYTES:
            block_name = f"Preset{len(blocks) + 1:02d}"
            blocks[id(entry)] = block_name
            words = " ".join(f"{int.from_bytes(entry.value[i:i + 4], 'little'):08x}"
                             for i in range(0, len(entry.value), 4))
            out.append(f"// {entry.note}: {words}")
            out.append(f"constexpr std::uint8_t {block_name}[] = {{"
                       + ", ".join(f"0x{b:02x}" for b in entry.value) + "};")
    out += ["", "constexpr RegistrationEntry Entries[] = {"]
    for entry in cat.entries:
        path = cpp_string(entry.value_path)
        if entry.kind in (Entry.FIXED_TEXT, Entry.RELATIVE_PATH):
            out.append(f"    {{EntryKind::{entry.kind}, {path}, {cpp_string(entry.value)}}},")
        elif entry.kind == Entry.INTEGER:
            out.append(f"    {{EntryKind::Integer, {path}, nullptr, {entry.value}}},")
        else:
            out.append(f"    {{EntryKind::Bytes, {path}, nullptr, 0, {blocks[id(entry)]}}},")
    out += ["};",
            "",
            "}  // namespace",
            "",
            "std::span<const RegistrationEntry> plugin_registration_table() { return Entries; }",
            "",
            "}  // namespace qz",
            ""]
    write_if_changed(output, "\n".join(out).encode("utf-8"))


def write_files(cat, folder, list_path):
    if os.path.isdir(folder):
        shutil.rmtree(folder)
    for archive_path, content in cat.files:
        target = os.path.join(folder, *archive_path.split("/"))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(content)
    listing = "".join(archive_path + "\n" for archive_path, _ in cat.files)
    with open(list_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(listing)


def write_if_changed(path, content):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == content:
                return
    with open(path, "wb") as f:
        f.write(content)


def main(argv):
    try:
        if len(argv) == 4 and argv[1] == "table":
            write_table(read_catalogue(argv[2]), argv[3])
        elif len(argv) == 5 and argv[1] == "files":
            write_files(read_catalogue(argv[2]), argv[3], argv[4])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except CatalogueError as error:
        print(f"plugin catalogue: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
