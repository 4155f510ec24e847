"""Builds the payload archive from the manifest: checks it, lays every entry out in a tree
(the tests compare the unpacked files with it) and writes the archive in manifest order."""
import argparse
import os
import shutil
import sys

from zip_writer import write_zip


def fail(message):
    sys.exit("payload archive: " + message)


def read_plugin_list(path):
    with open(path, encoding="utf-8") as listing:
        return [line.strip() for line in listing if line.strip()]


def parent_of(name):
    trimmed = name.rstrip("/")
    cut = trimmed.rfind("/")
    return "" if cut < 0 else trimmed[:cut + 1]


def manifest_entries(args):
    """(name, data or None) in archive order; names as text with "/" separators."""
    plugins = read_plugin_list(args.plugin_list)
    placed = set()
    entries = []
    with open(args.manifest, encoding="utf-8") as manifest:
        for number, line in enumerate(manifest, 1):
            if not line.strip() or line.lstrip().startswith("#"):
                continue
            fields = line.split()
            name, rest = fields[0], fields[1:]
            where = "%s:%d" % (args.manifest, number)
            if name == "@plugin-files":
                folder = "" if rest == ["."] else rest[0]
                for plugin in plugins:
                    if parent_of(plugin) == folder:
                        with open(os.path.join(args.plugin_root, plugin), "rb") as f:
                            entries.append((plugin, f.read()))
                        placed.add(plugin)
                continue
            kind = rest[0] if rest else fail(where + ": no source")
            if kind == "folder":
                entries.append((name, None))
            elif kind == "program":
                with open(os.path.join(args.bin_dir, rest[1]), "rb") as f:
                    entries.append((name, f.read()))
            elif kind == "file":
                with open(os.path.join(args.files_dir, rest[1]), "rb") as f:
                    entries.append((name, f.read()))
            elif kind == "text":
                entries.append((name, (" ".join(rest[1:]) + "\r\n").encode("gbk")))
            else:
                fail("%s: unknown source '%s'" % (where, kind))
    missing = [p for p in plugins if p not in placed]
    if missing:
        fail("plugin files placed nowhere: " + ", ".join(missing))
    return entries


def check(entries, expected_count):
    seen = set()
    for name, data in entries:
        if name in seen:
            fail("entry twice: " + name)
        if (data is None) != name.endswith("/"):
            fail("folder entries and only they end with '/': " + name)
        if parent_of(name) and parent_of(name) not in seen:
            fail("entry before its folder: " + name)
        seen.add(name)
    if len(entries) != expected_count:
        fail("%d entries, expected %d" % (len(entries), expected_count))


def lay_out(entries, tree):
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    for name, data in entries:
        path = os.path.join(tree, *name.rstrip("/").split("/"))
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as f:
                f.write(data)


def main():
    parser = argparse.ArgumentParser()
    for option in ("manifest", "bin-dir", "files-dir", "plugin-root", "plugin-list",
                   "tree", "output"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--entries", type=int, required=True)
    args = parser.parse_args()
    entries = manifest_entries(args)
    check(entries, args.entries)
    lay_out(entries, args.tree)
    write_zip(args.output, [(name.encode("gbk"), data) for name, data in entries])


if __name__ == "__main__":
    main()
