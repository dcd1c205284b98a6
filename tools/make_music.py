#!/usr/bin/env python3
# Synthesises Tarrowen's 45-second looping start tune and encodes it with lame to tarrowen/musics/DivaviRizovo.mp3.
# Run from the repository root: python3 tools/make_music.py [--wav KEEP.wav]   (needs the lame encoder)
"""Start music of Tarrowen: lead, bass, arpeggio and soft drums in C major.

24 bars of 4/4 at 128 beats per minute make exactly 45 s. The tune is mixed
into a circular buffer one loop long, so the tails of the last notes ring on
into the first bar and the track loops without a seam; the last bar is a
dominant chord that leads back to the opening tonic. The synthesis is
deterministic (the drum noise comes from a fixed seed). The intermediate WAV is
written to a temporary directory unless --wav names a file to keep.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
BPM = 128
EIGHTH_S = 60.0 / BPM / 2
BAR_EIGHTHS = 8
OUT_PATH = os.path.join("tarrowen", "musics", "DivaviRizovo.mp3")
PEAK = 10 ** (-4 / 20)  # leaves headroom for the encoder
TABLE_SIZE = 4096
TAU = 2 * math.pi

# ---------------------------------------------------------------- the score

# One chord per bar.
CHORDS = (
    "C Am F G C Am Dm G "  # A
    "F G Em Am F G C C "  # B
    "C Am F G F G C G7"  # A'
).split()

# Bass root and the arpeggio's chord tones for each chord.
HARMONY = {
    "C": ("C3", "C4 E4 G4 C5"),
    "Am": ("A2", "A3 C4 E4 A4"),
    "F": ("F2", "F3 A3 C4 F4"),
    "G": ("G2", "G3 B3 D4 G4"),
    "G7": ("G2", "G3 B3 D4 F4"),
    "Dm": ("D3", "D4 F4 A4 D5"),
    "Em": ("E2", "E3 G3 B3 E4"),
}

# Melody, one bar a line: note name (R for a rest) and length in eighths.
MELODY_A = """
E5 2 G5 2 C6 2 G5 2
A5 3 G5 1 E5 2 C5 2
F5 2 A5 2 C6 2 A5 1 G5 1
G5 4 D5 2 B4 2
E5 2 G5 2 C6 3 D6 1
E6 2 D6 2 C6 2 A5 2
F5 2 A5 2 D6 2 C6 1 A5 1
B5 4 G5 2 R 2
"""
MELODY_B = """
A5 1 C6 1 A5 1 F5 1 A5 2 C6 2
B5 1 D6 1 B5 1 G5 1 B5 2 D6 2
G5 2 E5 2 B5 2 G5 2
A5 3 C6 1 E6 4
F6 2 E6 2 D6 2 C6 2
D6 2 C6 2 B5 2 G5 2
C6 2 E6 2 G6 2 E6 2
C6 6 R 2
"""
MELODY_A2 = """
E5 2 G5 2 C6 2 G5 2
A5 3 G5 1 E5 2 C5 2
F5 2 A5 2 C6 2 A5 1 G5 1
G5 4 D5 2 B4 2
A5 2 C6 2 F6 2 E6 1 D6 1
D6 2 B5 2 G5 2 B5 2
C6 4 G5 2 E5 2
F5 2 D5 2 B4 2 D5 2
"""


def parse_melody(*sections):
    """Returns (bar, start eighth, length in eighths, note name) for every note."""
    notes = []
    bar = 0
    for section in sections:
        for line in section.strip().split("\n"):
            tokens = line.split()
            at = 0
            for name, length in zip(tokens[0::2], tokens[1::2]):
                if name != "R":
                    notes.append((bar, at, int(length), name))
                at += int(length)
            if at != BAR_EIGHTHS:
                raise ValueError("melody bar %d lasts %d eighths" % (bar + 1, at))
            bar += 1
    if bar != len(CHORDS):
        raise ValueError("melody has %d bars, chords %d" % (bar, len(CHORDS)))
    return notes


def frequency(name):
    """Equal-tempered frequency of a note name such as 'C5' or 'F#4' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


# ---------------------------------------------------------------- synthesis


def wavetable(partials):
    """One cycle of a waveform made of harmonic partials, peak-normalised."""
    table = [sum(a * math.sin(TAU * (k + 1) * i / TABLE_SIZE) for k, a in enumerate(partials))
             for i in range(TABLE_SIZE)]
    top = max(abs(s) for s in table)
    return [s / top for s in table]


LEAD = wavetable((1.0, 0.45, 0.25, 0.12, 0.06))
BASS = wavetable((1.0, 0.35, 0.11, 0.05))
BELL = wavetable((1.0, 0.0, 0.25, 0.0, 0.08))


class Mix:
    """A circular buffer one loop long: writes past the end wrap to the start."""

    def __init__(self, seconds):
        self.buffer = [0.0] * int(round(seconds * RATE))

    def add(self, start_s, samples, gain):
        n = len(self.buffer)
        start = int(round(start_s * RATE))
        for i, s in enumerate(samples):
            self.buffer[(start + i) % n] += gain * s


def voice(table, freq, hold_s, attack_s, decay_s, sustain, release_s, vibrato=0.0):
    """A wavetable note: attack, decay to a sustain level, held, then released."""
    n_hold = int(hold_s * RATE)
    n = n_hold + int(release_s * RATE)
    out = []
    phase = 0.0
    step = freq * TABLE_SIZE / RATE
    level = 0.0
    for i in range(n):
        t = i / RATE
        if i < n_hold:
            if t < attack_s:
                level = t / attack_s
            else:
                level = sustain + (1 - sustain) * math.exp(-(t - attack_s) / decay_s)
            env = level
        else:
            env = level * (1 - (i - n_hold) / (n - n_hold))
        wobble = 1.0
        if vibrato and t > 0.15:
            wobble = 2 ** (vibrato * math.sin(TAU * 5.5 * t) / 12)
        phase = (phase + step * wobble) % TABLE_SIZE
        out.append(table[int(phase)] * env)
    return out


def kick():
    out = []
    phase = 0.0
    for i in range(int(0.22 * RATE)):
        t = i / RATE
        f = 45 + 95 * math.exp(-t / 0.03)
        phase += TAU * f / RATE
        out.append(math.sin(phase) * math.exp(-t / 0.07))
    return out


def snare(rng):
    out = []
    last = 0.0
    for i in range(int(0.15 * RATE)):
        t = i / RATE
        last = 0.4 * last + 0.6 * rng.uniform(-1, 1)
        body = 0.5 * math.sin(TAU * 190 * t) * math.exp(-t / 0.03)
        out.append(last * math.exp(-t / 0.045) + body)
    return out


def hat(rng):
    out = []
    prev = 0.0
    for i in range(int(0.04 * RATE)):
        x = rng.uniform(-1, 1)
        out.append((x - prev) * 0.5 * math.exp(-(i / RATE) / 0.012))
        prev = x
    return out


def render():
    loop_s = len(CHORDS) * BAR_EIGHTHS * EIGHTH_S
    mix = Mix(loop_s)
    bar_s = BAR_EIGHTHS * EIGHTH_S

    for bar, at, length, name in parse_melody(MELODY_A, MELODY_B, MELODY_A2):
        start = bar * bar_s + at * EIGHTH_S
        hold = length * EIGHTH_S - 0.03
        mix.add(start, voice(LEAD, frequency(name), hold, 0.012, 0.18, 0.6, 0.08, vibrato=0.12), 0.42)

    for bar, chord in enumerate(CHORDS):
        root_name, tones = HARMONY[chord]
        root = frequency(root_name)
        bar_start = bar * bar_s
        # Bass: root, fifth, octave, root, fifth.
        for at, length, ratio in ((0, 2, 1.0), (2, 1, 1.5), (3, 1, 2.0), (4, 2, 1.0), (6, 2, 1.5)):
            mix.add(bar_start + at * EIGHTH_S,
                    voice(BASS, root * ratio, length * EIGHTH_S - 0.04, 0.006, 0.25, 0.5, 0.05), 0.4)
        # Arpeggio in sixteenths through the second and third sections.
        if bar >= 8:
            freqs = [frequency(t) for t in tones.split()]
            order = [0, 1, 2, 3, 2, 1, 2, 3] * 2
            for k, idx in enumerate(order):
                mix.add(bar_start + k * EIGHTH_S / 2,
                        voice(BELL, freqs[idx] * 2, 0.06, 0.003, 0.05, 0.2, 0.12), 0.1)

    rng = random.Random(1234)
    kick_s = kick()
    snares = [snare(rng) for _ in range(4)]
    hats = [hat(rng) for _ in range(4)]
    for bar in range(len(CHORDS)):
        bar_start = bar * bar_s
        for e in range(BAR_EIGHTHS):
            t = bar_start + e * EIGHTH_S
            mix.add(t, hats[e % 4], 0.16 if e % 2 else 0.09)
            if e in (0, 4) or (e == 7 and bar % 4 == 3):
                mix.add(t, kick_s, 0.55)
            if e in (2, 6) and bar >= 4:
                mix.add(t, snares[e % 4], 0.18)
        if bar == len(CHORDS) - 1:  # a little fill back into the top
            for e in (5, 6, 7):
                mix.add(bar_start + e * EIGHTH_S + EIGHTH_S / 2, snares[e % 4], 0.12)

    top = max(abs(s) for s in mix.buffer)
    return [s * PEAK / top for s in mix.buffer]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main():
    keep = None
    args = sys.argv[1:]
    if args[:1] == ["--wav"] and len(args) == 2:
        keep = args[1]
    elif args:
        print("usage: python3 tools/make_music.py [--wav KEEP.wav]", file=sys.stderr)
        return 2
    lame = shutil.which("lame")
    if lame is None:
        print("make_music.py: the lame encoder is not installed", file=sys.stderr)
        return 1
    samples = render()
    os.makedirs(os.path.dirname(OUT_PATH), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = keep or os.path.join(tmp, "DivaviRizovo.wav")
        write_wav(wav, samples)
        subprocess.run([lame, "--quiet", "-m", "m", "-b", "96", wav, OUT_PATH], check=True)
    print("%s: %.2f s, %d bytes" % (OUT_PATH, len(samples) / RATE, os.path.getsize(OUT_PATH)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
