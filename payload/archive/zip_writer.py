"""A small ZIP writer whose entry names are raw bytes (GBK here), written without the
UTF-8 flag, each entry stored or deflated, with one fixed time stamp."""
import struct
import zlib

# 2012-08-08 08:08:08, as the DOS time and date of every entry.
DOS_TIME = (8 << 11) | (8 << 5) | (8 // 2)
DOS_DATE = ((2012 - 1980) << 9) | (8 << 5) | 8

STORED, DEFLATED = 0, 8
FOLDER_ATTRIBUTE, FILE_ATTRIBUTE = 0x10, 0x20


def deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def write_zip(path, entries):
    """entries: (name bytes, data bytes or None for a folder[, method]). Without a method an
    entry is deflated, or stored when deflating does not make it smaller."""
    body = bytearray()
    central = bytearray()
    for entry in entries:
        name, data = entry[0], entry[1]
        method = entry[2] if len(entry) > 2 else None
        folder = data is None
        data = b"" if folder else data
        crc = zlib.crc32(data) & 0xFFFFFFFF
        packed, kind = data, STORED
        if not folder and method != STORED:
            squeezed = deflate(data)
            if method == DEFLATED or len(squeezed) < len(data):
                packed, kind = squeezed, DEFLATED
        offset = len(body)
        body += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, kind, DOS_TIME, DOS_DATE,
                            crc, len(packed), len(data), len(name), 0)
        body += name + packed
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, kind, DOS_TIME,
                               DOS_DATE, crc, len(packed), len(data), len(name), 0, 0, 0, 0,
                               FOLDER_ATTRIBUTE if folder else FILE_ATTRIBUTE, offset)
        central += name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries),
                      len(central), len(body), 0)
    with open(path, "wb") as out:
        out.write(bytes(body) + bytes(central) + end)
