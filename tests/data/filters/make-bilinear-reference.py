#!/usr/bin/python3
"""Writes bilinear-reference.txt: analog prototypes and their bilinear transforms by SciPy.

Run with Debian's /usr/bin/python3 (numpy and scipy). Each case is five lines:
    case <name> <order> <sample rate>
    analog denominator a_0 .. a_N      (single-precision values, ascending powers of s)
    analog numerator b_0 .. b_N
    digital denominator A_0 .. A_N     (ascending powers of z^-1, double precision)
    digital numerator B_0 .. B_N
"""
import numpy as np
import scipy.signal as sg


def as_float32(values):
    return np.asarray(values, dtype=np.float32).astype(np.float64)


def case(name, fs, b_ascending, a_ascending):
    b = as_float32(b_ascending)
    a = as_float32(a_ascending)
    order = len(a) - 1
    bz, az = sg.bilinear(b[::-1], a[::-1], fs)
    bz = np.concatenate([np.zeros(order + 1 - len(bz)), bz]) if len(bz) < order + 1 else bz
    lines = ["case %s %d %.9g" % (name, order, fs)]
    for row in (a, b):
        lines.append(" ".join("%.9g" % v for v in row))
    for row in (az, bz):
        lines.append(" ".join("%.17g" % v for v in row))
    return "\n".join(lines)


def butterworth(order, omega):
    b, a = sg.butter(order, omega, analog=True)
    b = np.concatenate([np.zeros(order + 1 - len(b)), b])
    return b[::-1] / a[-1], a[::-1] / a[-1]


two_pi = 2.0 * np.pi
cases = [
    case("gain", 44100.0, [2.0], [4.0]),
    case("lowpass1k", 48000.0, [1.0, 0.0], [1.0, 1.0 / (two_pi * 1000.0)]),
    case("highpass50", 44100.0, [0.0, 1.0], [two_pi * 50.0, 1.0]),
    case("resonance500", 44100.0,
         [(two_pi * 500) ** 2, 0.3 * two_pi * 500 / 2.0, 1.0], [(two_pi * 500) ** 2, two_pi * 500 / 2.0, 1.0]),
    case("resonance500at96k", 96000.0,
         [(two_pi * 500) ** 2, 0.3 * two_pi * 500 / 2.0, 1.0], [(two_pi * 500) ** 2, two_pi * 500 / 2.0, 1.0]),
    case("butterworth3", 44100.0, *butterworth(3, two_pi * 1000.0)),
    case("butterworth4", 96000.0, *butterworth(4, two_pi * 2000.0)),
    case("speaker44k", 44100.0,
         [-380933.875, -3345.4419, -8.1271629, -0.0082012443, -6.5463263e-07],
         [-450228.5, -2426.2595, -5.1133685, -0.0081615243, -3.2965551e-07]),
    case("speaker48k", 48000.0,
         [-380933.875, -3345.4419, -8.1271629, -0.0082012443, -6.5463263e-07],
         [-450228.5, -2426.2595, -5.1133685, -0.0081615243, -3.2965551e-07]),
    case("butterworth5", 1.0, *butterworth(5, 1.0)),
    case("butterworth6", 1.0, *butterworth(6, 1.0)),
    case("butterworth8", 1.0, *butterworth(8, 1.0)),
    case("butterworth17", 1.0, *butterworth(17, 1.0)),
]

with open(__file__.replace("make-bilinear-reference.py", "bilinear-reference.txt"), "w") as out:
    out.write("\n".join(cases) + "\n")
