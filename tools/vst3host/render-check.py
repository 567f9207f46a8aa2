#!/usr/bin/env python3
"""Renders a stereo WAV file through the fixture bundle with a saved state (gain 0.25, that is a
factor of 0.5) and checks the output file holds the input at half level."""
import struct
import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import math


def read_float_wav(path):
    data = Path(path).read_bytes()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    position, channels, samples = 12, 0, None
    while position + 8 <= len(data):
        tag, size = data[position:position + 4], struct.unpack("<I", data[position + 4:position + 8])[0]
        body = data[position + 8:position + 8 + size]
        if tag == b"fmt ":
            channels = struct.unpack("<H", body[2:4])[0]
        elif tag == b"data":
            samples = [value for (value,) in struct.iter_unpack("<f", body)]
        position += 8 + size + (size & 1)
    return [samples[i:i + channels] for i in range(0, len(samples), channels)]


def main(host, bundle):
    with tempfile.TemporaryDirectory() as folder:
        source, target, state = (Path(folder) / name for name in ("in.wav", "out.wav", "state.bin"))
        pcm = [[round(32767 * 0.5 * math.sin(0.01 * i)), round(32767 * 0.25 * math.sin(0.03 * i))] for i in range(5000)]
        with wave.open(str(source), "wb") as file:
            file.setnchannels(2)
            file.setsampwidth(2)
            file.setframerate(48000)
            file.writeframes(b"".join(struct.pack("<hh", *frame) for frame in pcm))
        state.write_bytes(b"VFX1" + struct.pack("<d", 0.25) + b"\x00")
        run = subprocess.run([host, "render", bundle, str(source), str(target), str(state)], capture_output=True, text=True)
        if run.returncode != 0:
            print("FAIL render: expected exit 0, got", run.returncode, run.stderr.strip())
            print("0 passed, 1 failed")
            return 1
        expected = [[value / 32768 * 0.5 for value in frame] for frame in pcm]
        got = read_float_wav(target)
        worst = max((abs(a - b) for x, y in zip(got, expected) for a, b in zip(x, y)), default=math.inf)
        ok = len(got) == len(expected) and worst < 1e-6
        print(("PASS" if ok else "FAIL") + " render: expected the input at half level, got",
              f"{len(got)} frames, largest difference {worst:g}")
        print(f"{int(ok)} passed, {int(not ok)} failed")
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
