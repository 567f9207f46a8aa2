#!/usr/bin/python3
"""Writes the fixtures of the zip tests: zlib data made by Python's zlib, and archives whose
entries no writer of ours would make (unsafe names, mixed case, a damaged CRC)."""

import os
import warnings
import struct
import zipfile
import zlib

warnings.simplefilter("ignore")
here = os.path.dirname(os.path.abspath(__file__))


def path(name):
    return os.path.join(here, name)


# Text that compresses well but not trivially: numbered lines with a few words each.
words = ["cabinet", "speaker", "impulse", "response", "convolver", "level", "delay", "filter"]
lines = []
for i in range(2000):
    lines.append("%05d %s %s %s\n" % (i, words[i % 8], words[(i * 3) % 8], words[(i * 5 + 1) % 8]))
plain = "".join(lines).encode("ascii")

with open(path("plain.txt"), "wb") as f:
    f.write(plain)

for level in (1, 9):
    compressor = zlib.compressobj(level, zlib.DEFLATED, 15, 9, zlib.Z_DEFAULT_STRATEGY)
    with open(path("plain.txt.level%d.zlib" % level), "wb") as f:
        f.write(compressor.compress(plain) + compressor.flush())


# What zlib's one-call compress makes at its default level.
with open(path("plain.txt.default.zlib"), "wb") as f:
    f.write(zlib.compress(plain))


def add(archive, name, data, compress=zipfile.ZIP_DEFLATED):
    info = zipfile.ZipInfo(name, date_time=(2020, 5, 17, 12, 30, 10))
    info.compress_type = compress
    archive.writestr(info, data)


# Names that lead outside the output folder, between two harmless entries.
with zipfile.ZipFile(path("unsafe-names.zip"), "w") as archive:
    add(archive, "first.txt", b"first")
    add(archive, "../evil", b"evil parent")
    add(archive, "/abs", b"evil absolute")
    add(archive, "sub/../../evil2", b"evil inner")
    add(archive, "sub/..", b"evil trailing")
    add(archive, "last.txt", b"last")

# Two names that differ only in case, the same name twice, and a file inside folders that have
# no entries of their own.
with zipfile.ZipFile(path("names.zip"), "w") as archive:
    add(archive, "Readme.TXT", b"upper")
    add(archive, "readme.txt", b"lower")
    add(archive, "twice.txt", b"one")
    add(archive, "twice.txt", b"two")
    add(archive, "deep/er/file.bin", bytes(range(256)) * 4)

# An entry whose stored CRC does not match its data.
with zipfile.ZipFile(path("bad-crc.zip"), "w") as archive:
    add(archive, "data.txt", b"the data whose checksum is wrong", zipfile.ZIP_STORED)
    add(archive, "good.txt", b"fine")
content = bytearray(open(path("bad-crc.zip"), "rb").read())
central = content.find(b"PK\x01\x02")
local_crc = 14
central_crc = 16
for offset in (0 + local_crc, central + central_crc):
    (crc,) = struct.unpack_from("<I", content, offset)
    struct.pack_into("<I", content, offset, crc ^ 0xFFFFFFFF)
open(path("bad-crc.zip"), "wb").write(bytes(content))
