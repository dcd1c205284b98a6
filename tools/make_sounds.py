#!/usr/bin/env python3
# Writes Tarrowen's six sound effects (16-bit mono 22050 Hz WAV) into tarrowen/sounds/.
# Run from the repository root: python3 tools/make_sounds.py
"""Sound effects of Tarrowen, synthesised from sine partials and seeded noise.

Every effect is normalised to a peak of -6 dBFS and gets short fades at both
ends so that it starts and stops without a click. The output is the same on
every run.
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
PEAK = 10 ** (-6 / 20)  # -6 dBFS
FADE_IN_S = 0.002
FADE_OUT_S = 0.03
RELEASE_S = 0.012
SOUND_DIR = os.path.join("tarrowen", "sounds")
TAU = 2 * math.pi


def note(name):
    """Frequency of a note name such as 'C5' or 'F#4' (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        semis, rest = semis + 1, rest[1:]
    elif rest[0] == "b":
        semis, rest = semis - 1, rest[1:]
    return 440.0 * 2 ** ((semis + 12 * (int(rest) - 4)) / 12)


def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def mix(buffer, samples, start_s, gain=1.0):
    """Adds samples into buffer from start_s on, growing it when needed."""
    start = int(round(start_s * RATE))
    end = start + len(samples)
    if end > len(buffer):
        buffer.extend([0.0] * (end - len(buffer)))
    for i, s in enumerate(samples):
        buffer[start + i] += gain * s


def tone(freq, seconds, partials=(1.0,), attack=0.005, decay=None, glide_to=None, vibrato=0.0):
    """A tone of harmonic partials with an attack and an exponential decay.

    decay is the time constant in seconds (None: flat until the end);
    glide_to slides the pitch exponentially to that frequency over the tone;
    vibrato is a depth in semitones at 6 Hz. The last RELEASE_S fade out so
    that a tone never stops with a step.
    """
    n = int(round(seconds * RATE))
    release = max(1, int(RELEASE_S * RATE))
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = freq
        if glide_to is not None:
            f = freq * (glide_to / freq) ** (t / seconds)
        if vibrato:
            f *= 2 ** (vibrato * math.sin(TAU * 6 * t) / 12)
        phase += TAU * f / RATE
        s = sum(a * math.sin((k + 1) * phase) for k, a in enumerate(partials))
        env = min(1.0, t / attack) if attack > 0 else 1.0
        if decay is not None:
            env *= math.exp(-t / decay)
        env *= min(1.0, (n - i) / release)
        out.append(s * env)
    return out


def noise(seconds, decay, seed, smooth=0.0):
    """Seeded white noise with an exponential decay; smooth in 0..1 low-passes it."""
    rng = random.Random(seed)
    out = []
    last = 0.0
    for i in range(int(round(seconds * RATE))):
        x = rng.uniform(-1.0, 1.0)
        last = smooth * last + (1 - smooth) * x
        out.append(last * math.exp(-(i / RATE) / decay))
    return out


def finish(samples):
    """Fades both ends and scales to the target peak."""
    n = len(samples)
    fade_in = max(1, int(FADE_IN_S * RATE))
    fade_out = max(1, int(min(FADE_OUT_S, 0.1 * n / RATE) * RATE))
    for i in range(min(fade_in, n)):
        samples[i] *= i / fade_in
    for i in range(min(fade_out, n)):
        samples[n - 1 - i] *= i / fade_out
    top = max(abs(s) for s in samples) or 1.0
    return [s * PEAK / top for s in samples]


# ---------------------------------------------------------------- effects


def game_start():
    """Rising jingle C5 E5 G5 C6, the last note held; 0.8 s."""
    out = silence(0.8)
    bright = (1.0, 0.35, 0.2, 0.08)
    for i, name in enumerate(("C5", "E5", "G5")):
        mix(out, tone(note(name), 0.16, bright, decay=0.12), 0.13 * i)
    mix(out, tone(note("C6"), 0.41, bright, decay=0.2, vibrato=0.15), 0.39)
    mix(out, tone(note("G5"), 0.41, (1.0, 0.2), decay=0.2), 0.39, 0.4)
    return out[: int(0.8 * RATE)]


def bug_spawn():
    """Soft fluttering blip rising from 700 to 1100 Hz; 0.15 s."""
    base = tone(700, 0.15, (1.0, 0.15), attack=0.01, decay=0.07, glide_to=1100)
    return [s * (0.6 + 0.4 * math.sin(TAU * 45 * i / RATE)) for i, s in enumerate(base)]


def click_pin():
    """Short dry click: a noise tick over a 2.4 kHz blip; 0.05 s."""
    out = noise(0.05, 0.006, seed=3, smooth=0.2)
    mix(out, tone(2400, 0.05, (1.0,), attack=0.0005, decay=0.008), 0.0, 0.8)
    return out


def pin_bug():
    """A pin going into cork: low thunk with a metallic ping; 0.2 s."""
    out = tone(190, 0.2, (1.0, 0.3), attack=0.001, decay=0.05, glide_to=70)
    mix(out, noise(0.03, 0.006, seed=7, smooth=0.5), 0.0, 0.6)
    mix(out, tone(1850, 0.2, (1.0, 0.0, 0.2), attack=0.001, decay=0.05), 0.005, 0.35)
    return out


def clear_sequence():
    """Bright rising arpeggio C6 E6 G6 C7 E7 with ringing tails; 0.6 s."""
    out = silence(0.6)
    bell = (1.0, 0.0, 0.3, 0.0, 0.1)
    for i, name in enumerate(("C6", "E6", "G6", "C7", "E7")):
        mix(out, tone(note(name), 0.6 - 0.07 * i, bell, attack=0.002, decay=0.12), 0.07 * i)
    return out[: int(0.6 * RATE)]


def game_over():
    """Falling tones G4 E4 C4, then a low slide down; 1.2 s."""
    out = silence(1.2)
    warm = (1.0, 0.5, 0.25, 0.12)
    for i, name in enumerate(("G4", "E4", "C4")):
        mix(out, tone(note(name), 0.3, warm, attack=0.01, decay=0.2, vibrato=0.1), 0.25 * i)
    mix(out, tone(note("C4"), 0.45, warm, attack=0.01, decay=0.25, glide_to=note("C3")), 0.75)
    return out[: int(1.2 * RATE)]


EFFECTS = {
    "game_start.wav": game_start,
    "bug_spawn.wav": bug_spawn,
    "click_pin.wav": click_pin,
    "pin_bug.wav": pin_bug,
    "clear_sequence.wav": clear_sequence,
    "game_over.wav": game_over,
}


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples))


def main():
    os.makedirs(SOUND_DIR, exist_ok=True)
    for name, make in EFFECTS.items():
        samples = finish(make())
        path = os.path.join(SOUND_DIR, name)
        write_wav(path, samples)
        rms = math.sqrt(sum(s * s for s in samples) / len(samples))
        print("%-20s %.3f s  peak %.1f dBFS  rms %.1f dBFS"
              % (name, len(samples) / RATE, 20 * math.log10(max(abs(s) for s in samples)),
                 20 * math.log10(rms)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
