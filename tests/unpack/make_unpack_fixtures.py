"""Small ZIP archives for the unpacking tests, with the files that a correct unpacking of
tree.zip gives laid out under expected/."""
import os
import sys

sys.path.insert(0, sys.argv[2])
from zip_writer import DEFLATED, STORED, write_zip  # noqa: E402

out = sys.argv[1]


def gbk(text):
    return text.encode("gbk")


# Seven entries, stored and deflated, blanks and Chinese in the names.
TREE = [
    ("顶层 文件.txt", b"top level\r\n", STORED),
    ("文件夹 甲/", None, None),
    ("文件夹 甲/数据.bin", bytes((i * i + i // 7) % 251 for i in range(200000)), DEFLATED),
    ("文件夹 甲/空.txt", b"", STORED),
    ("文件夹 甲/子 目录/", None, None),
    ("文件夹 甲/子 目录/深 处.txt", "深处的文件\r\n".encode("gbk") * 50, DEFLATED),
    ("末尾.txt", b"last entry\r\n", STORED),
]

# Each hostile archive: a harmless entry, the hostile one, then another harmless one.
HOSTILE = [
    "../逃出 1.txt",
    "..\\逃出 2.txt",
    "内/../../逃出 3.txt",
    "/逃出 4.txt",
    "C:/逃出 5.txt",
    "C:逃出 6.txt",
    ".. /逃出 7.txt",
    "内/../",
]


def main():
    os.makedirs(out, exist_ok=True)
    write_zip(os.path.join(out, "tree.zip"), [(gbk(n), d, m) for n, d, m in TREE])
    expected = os.path.join(out, "expected")
    for name, data, _ in TREE:
        path = os.path.join(expected, *name.rstrip("/").split("/"))
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for number, name in enumerate(HOSTILE, 1):
        write_zip(os.path.join(out, "hostile-%d.zip" % number),
                  [(gbk("先.txt"), b"first\r\n"), (gbk(name), None if name.endswith("/") else b"escaped\r\n"),
                   (gbk("后.txt"), b"after\r\n")])
    # A file entry whose folder has no entry of its own.
    write_zip(os.path.join(out, "no-parent.zip"),
              [(b"a.txt", b"a"), (gbk("缺少/b.txt"), b"b"), (b"c.txt", b"c")])
    with open(os.path.join(out, "tree.zip"), "rb") as f:
        tree = f.read()
    not_archives = {
        "empty.zip": b"",
        "text.zip": "这不是压缩包\r\n".encode("gbk"),
        "mz-prefixed.zip": b"MZ" + tree,   # a ZIP behind a program image
        "broken.zip": b"PK\x03\x04" + b"\x00" * 40,
    }
    for name, data in not_archives.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    # An entry whose data does not match its checksum.
    bad = bytearray(tree)
    first = bytes(TREE[0][1])
    at = bad.find(first)
    bad[at] ^= 0xFF
    with open(os.path.join(out, "bad-crc.zip"), "wb") as f:
        f.write(bytes(bad))


main()
