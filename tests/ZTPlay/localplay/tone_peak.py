#!/usr/bin/python3
# The strongest frequency of raw 16-bit mono PCM: "<hz> <rms>" on one line.
# Usage: tone_peak.py <file.s16> <sample rate> [skip seconds]
import sys

import numpy as np

path, rate = sys.argv[1], int(sys.argv[2])
skip = float(sys.argv[3]) if len(sys.argv) > 3 else 0.0
x = np.fromfile(path, dtype="<i2").astype(np.float64)[int(skip * rate):]
if x.size < 256:
    print("0 0")
    sys.exit(0)
w = x * np.hanning(x.size)
spectrum = np.abs(np.fft.rfft(w))
spectrum[0] = 0
peak = np.argmax(spectrum) * rate / x.size
print("%.1f %.1f" % (peak, np.sqrt(np.mean(x * x))))
