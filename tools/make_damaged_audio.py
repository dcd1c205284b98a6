#!/usr/bin/env python3
# Writes the seed corpus of the audio fuzz targets into tests/data/fuzz/audio/:
# good files (the tone fixtures, a short WAV) and damaged ones whose headers
# promise what the file does not hold. The sound and music tests load every
# damaged file. Run from the repository root: python3 tools/make_damaged_audio.py
"""Damaged audio files, each made from a good one by a small, named change.

damaged-*.wav    WAVs whose chunk ids, sizes, rates, channel counts or block
                 alignment lie.
damaged-*.flac   tests/data/tone.flac with one byte of its STREAMINFO block
                 changed.
damaged-*.mp3    tests/data/tone.mp3 with its Info frame claiming a huge
                 frame count, or cut inside its frames.
The output is the same on every run.
"""

import math
import os
import shutil
import struct

DATA = "tests/data"
OUT = os.path.join(DATA, "fuzz", "audio")


def wav(channels=1, rate=22050, bits=16, block_align=None, data_size=None, pcm=b"",
        fmt_id=b"fmt "):
    """A PCM WAV; block_align and data_size override the true values."""
    align = channels * bits // 8 if block_align is None else block_align
    fmt = struct.pack("<HHIIHH", 1, channels, rate, (rate * align) & 0xFFFFFFFF, align, bits)
    size = len(pcm) if data_size is None else data_size
    body = (b"WAVE" + fmt_id + struct.pack("<I", len(fmt)) + fmt + b"data" +
            struct.pack("<I", size) + pcm)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def tone(samples):
    """16-bit samples of a 440 Hz sine at 22050 Hz, at half of full scale."""
    return b"".join(struct.pack("<h", int(16000 * math.sin(2 * math.pi * 440 * i / 22050)))
                    for i in range(samples))


def mp3_frames(data):
    """Offsets of the whole MPEG-1 layer III frames after the ID3v2 tag."""
    at = 10 + ((data[6] & 0x7F) << 21 | (data[7] & 0x7F) << 14 | (data[8] & 0x7F) << 7 |
               (data[9] & 0x7F))
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
    frames = []
    while at + 4 <= len(data) and data[at] == 0xFF:
        length = 144000 * kbps[data[at + 2] >> 4] // 44100 + ((data[at + 2] >> 1) & 1)
        if at + length > len(data):
            break
        frames.append(at)
        at += length
    return frames + [at]


def changed(data, offset, old, new):
    out = bytearray(data)
    assert out[offset] == old, "%s at %d: %#x, not %#x" % ("byte", offset, out[offset], old)
    out[offset] = new
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    flac = open(os.path.join(DATA, "tone.flac"), "rb").read()
    mp3 = open(os.path.join(DATA, "tone.mp3"), "rb").read()
    info = mp3.index(b"Info")
    frames = mp3_frames(mp3)
    pcm = tone(400)
    files = {
        "good-tone.wav": wav(pcm=tone(2205)),
        "good-stereo.wav": wav(channels=2, pcm=tone(2000)),
        # The second chunk's id is "fm1 " instead of "fmt ".
        "damaged-fm1-chunk.wav": (b"RIFF\xc0\x08\0\0WAVEfm1 \x10\0\0\0\x01\0\x01\0\x22\x56\0\0"
                                  b"\x44\xac\0\0\x02\0\x10\0data\x9c\x08\0\0"),
        "damaged-data-2gib.wav": wav(pcm=pcm[:200], data_size=0x80000000),
        "damaged-rate-ffffffff.wav": wav(pcm=pcm[:200], rate=0xFFFFFFFF),
        "damaged-rate-0.wav": wav(pcm=pcm[:200], rate=0),
        "damaged-channels-39.wav": wav(channels=39, pcm=pcm[:156]),
        "damaged-channels-0.wav": wav(channels=0, block_align=2, pcm=pcm[:200]),
        "damaged-stereo-block-align-2.wav": wav(channels=2, block_align=2, pcm=pcm[:200]),
        "damaged-bits-0.wav": wav(bits=0, block_align=2, pcm=pcm[:200]),
        # Byte 4 is the STREAMINFO block's header: 0xFF makes it the last
        # block of an invalid type.
        "damaged-flac-byte4-ff.flac": changed(flac, 4, 0x00, 0xFF),
        # Byte 21 holds the bits per sample and the top of the total sample
        # count: 0x0F makes one-bit samples and about 6e10 of them.
        "damaged-flac-samples-huge.flac": changed(flac, 21, 0xF0, 0x0F),
        # The channel count (bits 1-3 of byte 20) of 8, then the max frame size.
        "damaged-flac-channels.flac": changed(flac, 20, 0x40, 0x4E),
        "damaged-flac-frame-size.flac": changed(flac, 17, 0x0F, 0xF0),
        "damaged-mp3-info-huge-frames.mp3":
            mp3[:info + 8] + b"\x7f\xff\xff\xff" + mp3[info + 12:],
        "damaged-mp3-cut-after-6-frames.mp3": mp3[:frames[6] + (frames[7] - frames[6]) // 2],
        "damaged-mp3-cut-in-first-frame.mp3": mp3[:frames[0] + (frames[1] - frames[0]) // 2],
    }
    for name in os.listdir(OUT):
        os.remove(os.path.join(OUT, name))
    for name, data in files.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    for name in ("tone.flac", "tone.mp3", "tone.ogg"):
        shutil.copyfile(os.path.join(DATA, name), os.path.join(OUT, "good-" + name))
    print("%d files in %s" % (len(os.listdir(OUT)), OUT))


if __name__ == "__main__":
    main()
