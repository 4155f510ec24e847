#!/usr/bin/env python3
"""The catalogue generator refuses catalogues whose table and plugin files could disagree,
and turns a sound one into the files and table it describes.

usage: catalogue_checks_test.py <generate_plugin_catalogue.py>
"""

import contextlib
import importlib.util
import io
import os
import sys
import tempfile
import unittest

GENERATOR = None  # the generator module, loaded from the path given on the command line

HEAD = "plugins-key Software\\qZ\\Plugins\npresets-key SOFTWARE\\qZ\\Plugins\n"
SOURCE = ('source ext/w.tv 7013B431-AFE1-40b3-AA3F-B49AB0877FBE "Ondeo" shown "\\xA0Ondeo"\n'
          'control "rate"\ncontrol "depth"\n')


def run(catalogue_text, mode="table"):
    with tempfile.TemporaryDirectory() as folder:
        catalogue = os.path.join(folder, "catalogue.txt")
        with open(catalogue, "w", encoding="utf-8") as f:
            f.write(catalogue_text)
        if mode == "table":
            outputs = [os.path.join(folder, "table.cpp")]
        else:
            outputs = [os.path.join(folder, "files"), os.path.join(folder, "files.list")]
        errors = io.StringIO()
        with contextlib.redirect_stderr(errors):
            code = GENERATOR.main(["generate_plugin_catalogue.py", mode, catalogue] + outputs)
        results = {}
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                with open(path, "rb") as f:
                    results[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
        return code, errors.getvalue(), results


class RefusedCatalogues(unittest.TestCase):
    CASES = [
        ("a GUID in two letter cases",
         HEAD + "library a.qzl\nplugin 79b68b0b-cd7e-4856-ba97-31189a6ae8e9 \"gain\"\n"
                "source SDK/gain.tv 79B68B0B-CD7E-4856-BA97-31189A6AE8E9 \"gain\"\n",
         "was written before as"),
        ("a GUID outside the three letter-case forms",
         HEAD + "library a.qzl\nplugin 79b68b0b-CD7E-4856-ba97-31189a6ae8e9 \"gain\"\n",
         "mixes letter cases"),
        ("a GUID with braces",
         HEAD + "library a.qzl\nplugin {79b68b0b-cd7e-4856-ba97-31189a6ae8e9} \"gain\"\n",
         "is no GUID"),
        ("more preset words than the source declares controls",
         HEAD + SOURCE + 'preset 7013B431-AFE1-40b3-AA3F-B49AB0877FBE "A" 00000000 7fffffff 40000000\n',
         "3 words for 2 controls"),
        ("a preset of a plugin that no source declares",
         HEAD + 'preset 84B75746-50A1-47df-B100-17AB91BD4606 "A" 00000000\n',
         "no one source declares"),
        ("a plugin line outside a library",
         HEAD + "plugin 79b68b0b-cd7e-4856-ba97-31189a6ae8e9 \"gain\"\n",
         "plugin outside a library"),
        ("a repeat step past the library's rows",
         HEAD + "library a.qzl\nplugin 79b68b0b-cd7e-4856-ba97-31189a6ae8e9 \"gain\"\nrepeat a.qzl pair:2\n",
         "bad step pair:2"),
        ("registrations before the plugins key",
         "library a.qzl\nplugin 79b68b0b-cd7e-4856-ba97-31189a6ae8e9 \"gain\"\n",
         "no plugins-key line"),
        ("a text that GBK cannot hold",
         HEAD + "library a.qzl\nplugin 79b68b0b-cd7e-4856-ba97-31189a6ae8e9 \"\u00e9\u0301\U0001F600\"\n",
         "not a GBK text"),
    ]

    def test_each_fault_stops_the_build_with_its_reason(self):
        for what, catalogue, reason in self.CASES:
            for mode in ("table", "files"):
                with self.subTest(what=what, mode=mode):
                    code, error, results = run(catalogue, mode)
                    self.assertEqual(code, 1, error)
                    self.assertIn(reason, error)
                    self.assertEqual(set(results), {"catalogue.txt"}, "nothing is written")


class SoundCatalogue(unittest.TestCase):
    CATALOGUE = (HEAD + "pair Software\\qZ\\Addons 750A0C48-F76C-4afe-9FF9-E139C13D7B38 \"qzaddons.qza\" \"Marvo Settings\"\n"
                 "integer Software\\qZ\\Mixer\\DefDevice 0\n"
                 "library 11插件.qzl\nplugin 1175058b-a0df-4960-bdfb-0d4d2b3fd750 \"Velin:MX8\"\n"
                 "plugin C27CE4A1-2717-48C1-AF56-E6C0737B3361 \"\\x86remolo\"\n"
                 "repeat 11插件.qzl name:2 guid:1\n"
                 + SOURCE + 'preset 7013B431-AFE1-40b3-AA3F-B49AB0877FBE "A" 0ccccccd 7fffffff\n')

    def test_files_declare_what_the_catalogue_says(self):
        code, error, results = run(self.CATALOGUE, "files")
        self.assertEqual(code, 0, error)
        self.assertEqual(results["files.list"], "11插件.qzl\next/w.tv\n".encode("utf-8"))
        self.assertEqual(results["files/11插件.qzl"].split(b"\r\n")[1:],
                         [b'guid "1175058b-a0df-4960-bdfb-0d4d2b3fd750";', b'name "Velin:MX8";',
                          b'guid "C27CE4A1-2717-48C1-AF56-E6C0737B3361";', b'name "\x86remolo";', b""])
        self.assertEqual(results["files/ext/w.tv"].split(b"\r\n")[1:],
                         [b'name "Ondeo";', b'guid "7013B431-AFE1-40b3-AA3F-B49AB0877FBE";',
                          b'control "rate";', b'control "depth";', b""])

    def test_table_lists_every_write_in_order(self):
        code, error, results = run(self.CATALOGUE, "table")
        self.assertEqual(code, 0, error)
        table = results["table.cpp"].decode("utf-8")
        rows = [line.strip() for line in table.splitlines() if line.strip().startswith("{EntryKind::")]
        self.assertEqual(rows, [
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Addons\\\\750A0C48-F76C-4afe-9FF9-E139C13D7B38", "qzaddons.qza"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Addons\\\\750A0C48-F76C-4afe-9FF9-E139C13D7B38.name", "Marvo Settings"},',
            '{EntryKind::Integer, "Software\\\\qZ\\\\Mixer\\\\DefDevice", nullptr, 0},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\1175058b-a0df-4960-bdfb-0d4d2b3fd750", "11插件.qzl"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\1175058b-a0df-4960-bdfb-0d4d2b3fd750.name", "Velin:MX8"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\C27CE4A1-2717-48C1-AF56-E6C0737B3361", "11插件.qzl"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\C27CE4A1-2717-48C1-AF56-E6C0737B3361.name", "\\x86remolo"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\C27CE4A1-2717-48C1-AF56-E6C0737B3361.name", "\\x86remolo"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\1175058b-a0df-4960-bdfb-0d4d2b3fd750", "11插件.qzl"},',
            '{EntryKind::RelativePath, "Software\\\\qZ\\\\Plugins\\\\7013B431-AFE1-40b3-AA3F-B49AB0877FBE", "ext\\\\w.tv"},',
            '{EntryKind::FixedText, "Software\\\\qZ\\\\Plugins\\\\7013B431-AFE1-40b3-AA3F-B49AB0877FBE.name", "\\xA0Ondeo"},',
            '{EntryKind::Bytes, "SOFTWARE\\\\qZ\\\\Plugins\\\\7013B431-AFE1-40b3-AA3F-B49AB0877FBE\\\\A", nullptr, 0, Preset01},',
        ])
        self.assertIn("constexpr std::uint8_t Preset01[] = {0xcd, 0xcc, 0xcc, 0x0c, 0xff, 0xff, 0xff, 0x7f};", table)

    def test_a_hex_digit_after_a_raw_byte_starts_a_new_literal(self):
        catalogue = HEAD + 'library a.qzl\nplugin D8DC1380-1122-8904-960F-44E461F818D0 "\\xA0Arcwave"\n'
        code, error, results = run(catalogue, "table")
        self.assertEqual(code, 0, error)
        self.assertIn('"\\xA0" "Arcwave"', results["table.cpp"].decode("utf-8"))


if __name__ == "__main__":
    module_spec = importlib.util.spec_from_file_location("generate_plugin_catalogue", sys.argv.pop(1))
    GENERATOR = importlib.util.module_from_spec(module_spec)
    module_spec.loader.exec_module(GENERATOR)
    unittest.main()
