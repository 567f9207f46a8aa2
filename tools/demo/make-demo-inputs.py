#!/usr/bin/env python3
"""Writes what the main job renders through Velto into a folder: a 10-second 48 kHz stereo
signal (velto-dry.wav: plucked, overdriven chords), two small cabinet responses of our own
(velto-cabinet-a.wav, a bright 4x12; velto-cabinet-b.wav, a darker 2x12) and a plug-in state
(velto-demo-state.bin: bypass off, then the built-in bank whose default program plays the two
responses in its two slots, in "Stereo")."""
import json
import sys
import wave
from pathlib import Path

import numpy as np

RATE = 48000
SECONDS = 10
ROOT = Path(__file__).resolve().parents[2]


def write_wav(path, channels, bits=24):
    """channels: arrays of floats in -1 .. 1, written as PCM."""
    frames = np.stack(channels, axis=1)
    scale = 2 ** (bits - 1) - 1
    ints = np.clip(np.round(frames * scale), -scale - 1, scale).astype("<i4")
    raw = ints.view(np.uint8).reshape(-1, 4)[:, : bits // 8].tobytes()
    with wave.open(str(path), "wb") as file:
        file.setnchannels(len(channels))
        file.setsampwidth(bits // 8)
        file.setframerate(RATE)
        file.writeframes(raw)


def pluck(frequency, length, seed):
    """A decaying string: harmonics that fade the faster the higher they are."""
    t = np.arange(int(length * RATE)) / RATE
    rng = np.random.default_rng(seed)
    tone = np.zeros_like(t)
    for k in range(1, 24):
        f = frequency * k * (1 + 0.0004 * k * k)
        if f > RATE / 2.5:
            break
        tone += np.sin(2 * np.pi * f * t + rng.uniform(0, 2 * np.pi)) * np.exp(-t * (1.5 + 0.6 * k)) / k
    attack = np.minimum(1.0, t / 0.003)
    return tone * attack


def dry_signal():
    total = SECONDS * RATE
    left, right = np.zeros(total), np.zeros(total)
    # E5, G5, A5, C5 power chords: root, fifth and octave, strummed twice a second.
    roots = [82.41, 98.0, 110.0, 65.41]
    for bar in range(SECONDS * 2):
        start = int(bar * RATE / 2)
        root = roots[(bar // 4) % len(roots)]
        for i, ratio in enumerate((1.0, 1.5, 2.0)):
            note = pluck(root * ratio, 0.9, bar * 3 + i)
            for channel, delay in ((left, 0), (right, 180 + 40 * i)):
                begin = start + int(0.008 * RATE * i) + delay
                end = min(total, begin + len(note))
                if begin < total:
                    channel[begin:end] += note[: end - begin]
    # The amplifier: gain and a soft clipper, as a cabinet response expects to be fed.
    shaped = [np.tanh(6.0 * channel) for channel in (left, right)]
    fade = np.minimum(1.0, np.minimum(np.arange(total), total - 1 - np.arange(total)) / (0.02 * RATE))
    return [0.5 * channel * fade for channel in shaped]


def cabinet(corners, length=1024):
    """A minimum-phase response with the magnitude of a speaker in its box: corners are
    (frequency, gain in dB, width in octaves) bumps on a band-limited curve."""
    size = 16384
    f = np.fft.rfftfreq(size, 1 / RATE)
    f[0] = 1.0
    low, high, bumps = corners
    magnitude_db = -40 * np.log10(1 + (low / f) ** 2) / 2 - 60 * np.log10(1 + (f / high) ** 4) / 2
    for centre, gain, width in bumps:
        magnitude_db += gain * np.exp(-0.5 * (np.log2(f / centre) / width) ** 2)
    log_magnitude = np.log(10 ** (magnitude_db / 20) + 1e-9)
    cepstrum = np.fft.irfft(log_magnitude, size)
    fold = np.zeros(size)
    fold[0] = cepstrum[0]
    fold[1 : size // 2] = 2 * cepstrum[1 : size // 2]
    fold[size // 2] = cepstrum[size // 2]
    response = np.fft.irfft(np.exp(np.fft.rfft(fold)), size)[:length]
    response *= np.cos(0.5 * np.pi * np.arange(length) / length) ** 2
    return 0.9 * response / np.max(np.abs(response))


def demo_state(folder, first, second):
    bank = json.loads((ROOT / "resources" / "VeltoDefaultBank.json").read_text(encoding="utf-8"))
    program = bank["Programs"][bank["Default Program"]]
    program["Name"] = "Demo"
    program["Metadata"]["IRPath0"] = str(first)
    program["Metadata"]["IRPath1"] = str(second)
    for entry in program["Parameters"]:
        if "Mode" in entry:
            entry["Mode"] = 1
    return b"0" + json.dumps(bank, indent=2, ensure_ascii=False).encode("utf-8")


def main(folder):
    folder = Path(folder).resolve()
    folder.mkdir(parents=True, exist_ok=True)
    write_wav(folder / "velto-dry.wav", dry_signal())
    first, second = folder / "velto-cabinet-a.wav", folder / "velto-cabinet-b.wav"
    write_wav(first, [cabinet((75, 5500, [(110, 6, 0.4), (2500, 5, 0.7), (4200, -4, 0.3)]))], bits=24)
    write_wav(second, [cabinet((90, 3600, [(130, 4, 0.5), (1400, 4, 0.8), (2900, -3, 0.4)]))], bits=24)
    (folder / "velto-demo-state.bin").write_bytes(demo_state(folder, first, second))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "out"))
