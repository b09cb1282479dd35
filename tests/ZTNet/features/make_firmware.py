#!/usr/bin/env python3
"""Firmware files for the upgrade tests, and what a device should receive.

  make_firmware.py OUT_DIR sections LEN:BIT[,LEN:BIT...] WANT_MASK [FAULT]
  make_firmware.py OUT_DIR plain SIZE

"sections" writes a file with a 276-byte head and a 92-byte table entry per
section (offset at 8, length at 12, bit number at 16); the section data lie
in the file in the reverse of table order, so that a sender that follows the
file instead of the table is caught. "plain" writes SIZE pattern bytes.

Writes OUT_DIR/firmware.bin and OUT_DIR/expected.bin (the sections whose bit
is in WANT_MASK, in table order; the whole file for "plain") and prints
"<file crc> <stream crc> <expected length>": the file's checksum field and
the checksum of expected.bin. Both are CRC-32 (reflected, polynomial
0xEDB88320) started at 0 and not inverted, computed here with zlib.

FAULT makes a hostile file whose checksum is still right (except "crc"):
crc, count (table beyond the file), hugecount, offset (a section starting
at the end), length (a section one byte too long), wrap (offset + length
past 2^32), short (less than a head).
"""
import os
import struct
import sys
import zlib

HEAD = 276
ENTRY = 92


def crc(data, start=0):
    # zlib inverts on the way in and out: undo both.
    return (~zlib.crc32(data, (~start) & 0xFFFFFFFF)) & 0xFFFFFFFF


def pattern(n, seed):
    return bytes((seed * 31 + i * 7 + (i >> 9)) & 0xFF for i in range(n))


def file_crc(buf):
    return crc(bytes(buf[8:]), crc(bytes(buf[0:4])))


def build(sections, fault):
    n = len(sections)
    head = bytearray(pattern(HEAD, 1))
    struct.pack_into("<I", head, 12, n)
    table = bytearray(pattern(n * ENTRY, 2))
    data_start = HEAD + n * ENTRY
    datas = [pattern(length, 10 + i) for i, (length, _) in enumerate(sections)]
    offsets = [0] * n
    pos = data_start
    for i in reversed(range(n)):
        offsets[i] = pos
        pos += len(datas[i])
    for i, (length, bit) in enumerate(sections):
        struct.pack_into("<III", table, i * ENTRY + 8, offsets[i], length, bit)
    body = bytearray()
    for i in reversed(range(n)):
        body += datas[i]
    buf = head + table + body
    size = len(buf)
    if fault == "count":
        struct.pack_into("<I", buf, 12, n + 1000)
    elif fault == "hugecount":
        struct.pack_into("<I", buf, 12, 0xFFFFFFFF)
    elif fault == "offset":
        struct.pack_into("<I", buf, HEAD + 8, size)
    elif fault == "length":
        struct.pack_into("<I", buf, HEAD + 12, size - offsets[0] + 1)
    elif fault == "wrap":
        struct.pack_into("<II", buf, HEAD + 8, 0xFFFFFF00, 0x200)
    elif fault == "short":
        buf = buf[:200]
    if len(buf) >= 8:
        struct.pack_into("<I", buf, 4, file_crc(buf))
    if fault == "crc":
        buf[-1] ^= 0x5A
    return bytes(buf), datas


def main():
    out, form = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    if form == "plain":
        data = pattern(int(sys.argv[3]), 7)
        expected = data
        fcrc = crc(data)
    else:
        sections = [tuple(int(v, 0) for v in s.split(":")) for s in sys.argv[3].split(",") if s]
        want = int(sys.argv[4], 0)
        fault = sys.argv[5] if len(sys.argv) > 5 else ""
        data, datas = build(sections, fault)
        expected = b"".join(d for d, (_, bit) in zip(datas, sections) if want & (1 << (bit % 32)))
        fcrc = struct.unpack_from("<I", data, 4)[0] if len(data) >= 8 else 0
    with open(os.path.join(out, "firmware.bin"), "wb") as f:
        f.write(data)
    with open(os.path.join(out, "expected.bin"), "wb") as f:
        f.write(expected)
    print(fcrc, crc(expected), len(expected))


if __name__ == "__main__":
    main()
