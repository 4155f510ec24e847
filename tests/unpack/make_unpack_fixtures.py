"""ZIP archives for the unpacking tests, with the files that a correct unpacking of tree.zip
gives laid out under expected/, and those of many.zip under expected-many/."""
import os
import random
import sys

sys.path.insert(0, sys.argv[2])
from zip_writer import DEFLATED, STORED, deflate, write_zip  # noqa: E402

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


# many.zip: large entries and many small ones, laid out so that the archive's pieces meet
# the edges of 64 KiB pieces of the file (the size in which the unpacking reads it) in the
# awkward places: local headers cut after 1, 2, 3... bytes, names and data cut, central
# directory records cut, and the end of central directory record cut.
EDGE = 64 * 1024
LOCAL_HEADER, CENTRAL_RECORD = 30, 46


def many_entries():
    rng = random.Random(20120808)
    entries = []
    offset = 0  # where the next local header starts

    def add(name, data, method):
        nonlocal offset
        name = gbk(name)
        packed = data if method == STORED or data is None else deflate(data)
        entries.append((name, data, method))
        offset += LOCAL_HEADER + len(name) + (0 if data is None else len(packed))

    def pad_to(position, name):
        # A stored filler entry that makes the next local header start at `position`.
        size = position - offset - LOCAL_HEADER - len(gbk(name))
        assert size >= 0
        add(name, rng.randbytes(size), STORED)

    add("多/", None, None)
    add("多/大 存储.bin", rng.randbytes(1000 * 1000 + 7), STORED)
    add("多/大 压缩.bin", bytes(rng.choice(b"qZ audio \r\n") for _ in range(2 * 1000 * 1000)), DEFLATED)
    # Local headers (and then names) that straddle an edge, each after its own filler.
    cuts = [1, 2, 3, 4, 13, 29, 30, 31, 40, 60]
    for number, cut in enumerate(cuts):
        pad_to((offset // EDGE + 2) * EDGE - cut, "多/填充 %02d.bin" % number)
        add("多/跨边 %02d.txt" % number, ("跨边 %d\r\n" % number).encode("gbk") * (number * 37 + 1),
            DEFLATED if number % 2 else STORED)
    # Many small entries with long names: a central directory of well over 64 KiB.
    add("多/小 文件/", None, None)
    for number in range(600):
        filler = "长名" * rng.randrange(0, 36)
        data = rng.randbytes(rng.randrange(0, 3000))
        add("多/小 文件/%04d %s.bin" % (number, filler), data, DEFLATED if number % 3 else STORED)
    # The central directory must end 9 bytes before an edge, so that the end record is cut;
    # one last filler before it makes it so.
    central_size = sum(CENTRAL_RECORD + len(name) for name, _, _ in entries)
    last_name = "多/填充 末.bin"
    central_size += CENTRAL_RECORD + len(gbk(last_name))
    target_end = ((offset + LOCAL_HEADER + len(gbk(last_name)) + central_size) // EDGE + 1) * EDGE - 9
    pad_to(target_end - central_size, last_name)
    # What the layout is for, checked here so that a change to it cannot quietly lose it.
    assert offset + central_size == target_end
    at = offset
    cut_records = 0
    for name, _, _ in entries:
        end = at + CENTRAL_RECORD + len(name)
        cut_records += at // EDGE != (end - 1) // EDGE
        at = end
    assert cut_records >= 1
    return entries


def write_archive_and_expected(archive, entries, expected):
    write_zip(os.path.join(out, archive), entries)
    for name, data, _ in entries:
        path = os.path.join(out, expected, *name.decode("gbk").rstrip("/").split("/"))
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    # The entries in archive order, one GBK name a line, for the test to walk.
    with open(os.path.join(out, archive + ".names"), "wb") as f:
        f.write(b"".join(name + b"\n" for name, _, _ in entries))


def main():
    os.makedirs(out, exist_ok=True)
    write_archive_and_expected("tree.zip", [(gbk(n), d, m) for n, d, m in TREE], "expected")
    for number, name in enumerate(HOSTILE, 1):
        write_zip(os.path.join(out, "hostile-%d.zip" % number),
                  [(gbk("先.txt"), b"first\r\n"), (gbk(name), None if name.endswith("/") else b"escaped\r\n"),
                   (gbk("后.txt"), b"after\r\n")])
    # A file entry whose folder has no entry of its own.
    write_zip(os.path.join(out, "no-parent.zip"),
              [(b"a.txt", b"a"), (gbk("缺少/b.txt"), b"b"), (b"c.txt", b"c")])
    many = many_entries()
    write_archive_and_expected("many.zip", many, "expected-many")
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
