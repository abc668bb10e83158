"""What the client plays, recorded from the monitor of the desktop's null sink (parec).

The recording is cut into 20 ms frames; a frame is loud when its peak stands well above the
silence of the null sink, and a run of loud frames is one sound. Short quiet gaps inside a run
(the quiet between two strokes of the chime) do not split it.
"""

import array
from dataclasses import dataclass

from orvanekf_test import processes

RATE = 16000
FRAME_SAMPLES = RATE // 50  # 20 ms
LOUD_PEAK = 1000  # of 32767; the null sink's silence is exactly 0
LONGEST_GAP_FRAMES = 10  # 200 ms of quiet inside one sound


def record(desktop, latency_ms, stdout):
    """Starts parec on the monitor of the desktop's sink: 16-bit mono samples at RATE into
    stdout, handed over every latency_ms as the sink plays them."""
    return desktop.spawn(["parec", "-d", desktop.sink_monitor, "--format=s16le", f"--rate={RATE}",
                          "--channels=1", f"--latency-msec={latency_ms}"], stdout=stdout)


def loud(samples):
    """True when the samples hold sound: a peak well above the null sink's silence."""
    return max(samples) >= LOUD_PEAK or -min(samples) >= LOUD_PEAK


@dataclass(frozen=True)
class Sound:
    start: float  # seconds into the recording
    length: float


def sounds_in(samples):
    """The runs of loud frames in 16-bit mono samples at RATE."""
    found = []
    first = last = None
    for frame in range(len(samples) // FRAME_SAMPLES):
        chunk = samples[frame * FRAME_SAMPLES:(frame + 1) * FRAME_SAMPLES]
        if not loud(chunk):
            continue
        # The quiet frames between this one and the last loud one.
        if last is not None and frame - last - 1 > LONGEST_GAP_FRAMES:
            found.append((first, last))
            first = None
        if first is None:
            first = frame
        last = frame
    if first is not None:
        found.append((first, last))
    frame_seconds = FRAME_SAMPLES / RATE
    return [Sound(first * frame_seconds, (last - first + 1) * frame_seconds)
            for first, last in found]


class Recorder:
    """Records the sink's monitor into a file for as long as it runs."""

    def __init__(self, desktop, path):
        self.path = path
        self._file = open(path, "wb")
        # A short latency, so that what was played reaches the file within a fraction of a
        # second and a test can look at the recording while it goes on.
        self._process = record(desktop, 20, self._file)

    def sounds(self):
        samples = array.array("h")
        data = self.path.read_bytes()
        samples.frombytes(data[:len(data) - len(data) % 2])
        return sounds_in(samples)

    def stop(self):
        processes.stop(self._process)
        self._file.close()
