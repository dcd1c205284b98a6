#!/usr/bin/env python3
"""Plays Tarrowen in a real window as a person would, with xdotool.

Starts the game from a copy of its data, presses P, clicks where insects leave
the spawners until the pin board overflows, watches the game-over picture and
the menu come back, plays a second game, quits with Q, and checks the log lines
of each stage, the exit status, the screen and the captured sound. The game
writes nothing to the terminal, and its log repeats no warning and has no
error. With --minutes it goes on playing games for that long before Q and
prints how fast the log grew meanwhile.

Run by ctest inside a virtual X server of its own:
    tools/with-x-server.sh python3 tests/game/play_test.py \
        build/game/tarrowen build [--screenshot docs/screenshot.png] [--audio pulse] [--minutes 10]
"""

import argparse
import collections
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

CELL_W, CELL_H = 8, 16
# How long to wait for what the game should show or log: generous, since a
# loaded machine runs the game's steps late.
WAIT_S = 60
SPAWNERS = [(50, 20), (30, 32), (70, 32)]  # cells

# Screen regions in cells (left, top, width, height). The title lights some
# 800 pixels of pure yellow in its region with the shipped font, the first
# frame of the game-over picture some 200 of red.
TITLE_REGION = (24, 12, 80, 24)
FIELD_REGION = (2, 8, 100, 33)

YELLOW = (255, 255, 0)
RED = (255, 0, 0)


class PlayError(Exception):
    pass


def check(condition, message):
    if not condition:
        raise PlayError(message)


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True, capture_output=True,
                          text=True).stdout.strip()


class Game:
    """The running game: its process, its window and its log."""

    def __init__(self, binary, workdir, env):
        self.workdir = workdir
        self.initials_typed = 0
        self.log_path = os.path.join(workdir, "quillwing.log")
        self.terminal_path = os.path.join(workdir, "terminal.txt")
        with open(self.terminal_path, "wb") as terminal:
            self.process = subprocess.Popen([binary], cwd=workdir, env=env, stdout=terminal,
                                            stderr=subprocess.STDOUT)
        self.window = self._find_window()

    def _find_window(self):
        deadline = time.monotonic() + WAIT_S
        while time.monotonic() < deadline:
            check(self.process.poll() is None,
                  f"the game ended before its window showed (status {self.process.returncode})")
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillwing$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                window = found[0]
                xdotool("windowfocus", "--sync", window)
                return window
            time.sleep(0.1)
        raise PlayError("no window titled Quillwing appeared")

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def terminal(self):
        with open(self.terminal_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def count(self, text):
        return self.log().count(text)

    def wait_for(self, text, at_least=1, timeout=WAIT_S, while_doing=None):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.count(text) >= at_least:
                return
            check(self.process.poll() is None, f"the game ended while waiting for {text!r}")
            if while_doing:
                while_doing()
            else:
                time.sleep(0.05)
        raise PlayError(f"log line {text!r} (x{at_least}) did not appear within {timeout} s")

    def key(self, name):
        xdotool("windowfocus", "--sync", self.window)
        xdotool("key", "--delay", "60", name)

    def click_spawners(self, rounds=1):
        """One burst of clicks at the spawners, where new insects are still close."""
        args = []
        for _ in range(rounds):
            for (x, y) in SPAWNERS:
                for dx in (0, 1):
                    args += ["mousemove", "--window", self.window,
                             (x + dx) * CELL_W + 4, y * CELL_H + 8, "click", "1", "sleep", "0.02"]
        xdotool(*args)

    def screenshot(self, path):
        subprocess.run(["import", "-window", self.window, path], check=True)
        return Screenshot(path)

    def look_until(self, name, shows, what, while_doing=None):
        """Screenshots of the window until `shows(screenshot)` holds; the last one."""
        deadline = time.monotonic() + WAIT_S
        while True:
            shot = self.screenshot(os.path.join(self.workdir, name))
            if shows(shot):
                return shot
            check(self.process.poll() is None, f"the game ended while waiting for {what}")
            check(time.monotonic() < deadline, f"{what} not seen within {WAIT_S} s")
            if while_doing:
                while_doing()
            else:
                time.sleep(0.2)


class Screenshot:
    def __init__(self, path):
        ppm = subprocess.run(["convert", path, "ppm:-"], check=True, capture_output=True).stdout
        magic, width, height, maxval, pixels = ppm.split(maxsplit=4)
        check(magic == b"P6" and int(maxval) == 255, f"unexpected image format in {path}")
        self.width, self.height, self.pixels = int(width), int(height), pixels

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def count(self, color, region=None):
        left, top, w, h = region or (0, 0, self.width // CELL_W, self.height // CELL_H)
        n = 0
        for y in range(top * CELL_H, min((top + h) * CELL_H, self.height)):
            for x in range(left * CELL_W, min((left + w) * CELL_W, self.width)):
                if color is None:
                    n += self.pixel(x, y) != (0, 0, 0)
                else:
                    n += self.pixel(x, y) == color
        return n


def wav_rms(path, limit=1 << 24):
    """RMS of a WAV file in full scale units (16-bit PCM or 32-bit float), over
    its first `limit` bytes at most (a long session's capture is large)."""
    with open(path, "rb") as f:
        data = f.read(limit)
    check(data[:4] == b"RIFF" and data[8:12] == b"WAVE", "the sound capture is not a WAV file")
    pos, fmt, samples = 12, None, b""
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size] if tag != b"data" else data[pos + 8:]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format's first two bytes
                fmt = (struct.unpack("<H", body[24:26])[0],) + fmt[1:]
        elif tag == b"data":
            samples = body
            break
        pos += 8 + size + (size & 1)
    check(fmt is not None and samples, "the sound capture holds no samples")
    tag, bits = fmt[0], fmt[5]
    if tag == 3 and bits == 32:
        values = struct.unpack(f"<{len(samples) // 4}f", samples[:len(samples) // 4 * 4])
    elif tag == 1 and bits == 16:
        values = [v / 32768 for v in struct.unpack(f"<{len(samples) // 2}h",
                                                    samples[:len(samples) // 2 * 2])]
    elif tag == 1 and bits == 8:
        values = [(v - 128) / 128 for v in samples]
    else:
        raise PlayError(f"unexpected capture format {tag}/{bits} bits")
    return math.sqrt(sum(v * v for v in values) / max(1, len(values))), len(values)


def raw_rms(path):
    """RMS of 16-bit little-endian PCM in full scale units."""
    with open(path, "rb") as f:
        data = f.read()
    values = struct.unpack(f"<{len(data) // 2}h", data[:len(data) // 2 * 2])
    return math.sqrt(sum((v / 32768) ** 2 for v in values) / max(1, len(values))), len(values)


class PulseCapture:
    """A private PulseAudio server whose null sink is recorded to a raw file
    (SFML 3 plays through PulseAudio when it finds a server). A silent stream
    with a short buffer keeps the sink rendering in real time."""

    FORMAT = ["--raw", "--format=s16le", "--rate=44100", "--channels=2", "--latency-msec=20"]

    def __init__(self, workdir):
        self.dir = os.path.join(workdir, "pulse")
        os.makedirs(os.path.join(self.dir, "run"))
        os.makedirs(os.path.join(self.dir, "home"))
        socket = os.path.join(self.dir, "native")
        self.address = "unix:" + socket
        self.path = os.path.join(workdir, "capture.raw")
        env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(self.dir, "run"),
                   HOME=os.path.join(self.dir, "home"))
        env.pop("PULSE_SERVER", None)
        self.server = subprocess.Popen(
            ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
             "--system=false", "--log-target=file:" + os.path.join(self.dir, "pulse.log"),
             "-L", "module-null-sink sink_name=qw_capture rate=44100 channels=2",
             "-L", f"module-native-protocol-unix socket={socket} auth-anonymous=1"],
            env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        client = dict(os.environ, PULSE_SERVER=self.address)
        deadline = time.monotonic() + WAIT_S
        while subprocess.run(["pactl", "info"], env=client, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL).returncode != 0:
            check(self.server.poll() is None and time.monotonic() < deadline,
                  "the private PulseAudio server did not start")
            time.sleep(0.05)
        self.keeper = subprocess.Popen(["pacat", "-p", "-d", "qw_capture"] + self.FORMAT +
                                       ["/dev/zero"], env=client)
        self.out = open(self.path, "wb")
        self.recorder = subprocess.Popen(["parec", "-d", "qw_capture.monitor"] + self.FORMAT,
                                         env=client, stdout=self.out)
        while os.path.getsize(self.path) == 0:  # a new server starts late
            check(time.monotonic() < deadline, "the private PulseAudio server records nothing")
            time.sleep(0.05)

    def env(self, base):
        return dict(base, PULSE_SERVER=self.address)

    def stop(self):
        for process in (self.recorder, self.keeper, self.server):
            if process.poll() is None:
                process.terminate()
                process.wait(timeout=10)
        self.out.close()


def play_until_game_over(game, pinned_before, screenshot=None):
    """Clicks at the spawners until the board overflows; on the way, saves a
    screenshot once a few insects hang on the board."""
    overflow = "PinBoard::eventHandler(): The Pin Board overflowed! Transitioning to Game Over."
    overflows_before = game.count(overflow)
    pin_line = "was pinned. Placing it at Pin Board slot"

    def click_and_look():
        game.click_spawners()
        if screenshot and not os.path.exists(screenshot) and \
                game.count(pin_line) - pinned_before >= 4 and game.count(overflow) == overflows_before:
            game.screenshot(screenshot)

    game.wait_for(overflow, at_least=overflows_before + 1, timeout=150, while_doing=click_and_look)
    pinned = game.count("was pinned. Placing it at Pin Board slot") - pinned_before
    check(pinned >= 8, f"only {pinned} pins before the board overflowed")
    return pinned


def wait_for_menu(game, name):
    """The game-over picture runs one pass of its animation (a few seconds),
    then the menu returns. A score that entered the high scores asks for
    initials first: typed, and Enter."""
    game.look_until(name, lambda shot: shot.count(YELLOW, TITLE_REGION) > 500,
                    "the menu after the game over")
    asked = game.count("enter the high scores at place")
    if asked > game.initials_typed:
        game.initials_typed = asked
        for key in ("a", "b", "c", "Return"):
            game.key(key)
        game.wait_for("HighScoreTable::save(): ", at_least=asked)


def play_for(game, minutes):
    """Plays whole games, one after the other, for `minutes`; returns the log's
    growth in bytes per minute meanwhile and the number of games begun."""
    start, size_before, games = time.monotonic(), os.path.getsize(game.log_path), 0
    while time.monotonic() - start < minutes * 60:
        spawned = game.count("Spawner initial insect velocity was")
        game.key("p")
        games += 1
        game.wait_for("Spawner initial insect velocity was", at_least=spawned + 1)
        play_until_game_over(game, game.count("was pinned. Placing it at Pin Board slot"))
        wait_for_menu(game, "5-menu-again.png")
    elapsed = (time.monotonic() - start) / 60
    return (os.path.getsize(game.log_path) - size_before) / elapsed, games


def check_log_quiet(log):
    """No error, and no warning more than once: the only warnings of a game
    with all its data are one-time look-ups (a coloured insect's sprite
    before it is first loaded) and the graphics library's own."""
    warnings = collections.Counter()
    for line in log.splitlines():
        level, message = line[11:19].strip(), line[21:]
        check(level != "ERROR", f"error in the log: {message}")
        if level == "WARNING":
            warnings[message] += 1
    repeated = [f"{n} x {message}" for message, n in warnings.items() if n > 1]
    check(not repeated, "warnings repeated in the log:\n" + "\n".join(repeated))


def run(args):
    root = os.path.abspath(args.root)
    workdir = tempfile.mkdtemp(prefix="tarrowen-play-")
    shutil.copytree(os.path.join(root, "tarrowen"), os.path.join(workdir, "tarrowen"))
    shutil.copy(os.path.join(root, "qw-font.ttf"), workdir)
    pulse = None
    if args.audio == "pulse":
        pulse = PulseCapture(workdir)
        env = pulse.env(os.environ)
    else:
        capture = os.path.join(workdir, "capture.wav")
        with open(os.path.join(workdir, "alsoft.conf"), "w") as f:
            f.write(f"[general]\ndrivers=wave\n[wave]\nfile={capture}\n")
        env = dict(os.environ, ALSOFT_CONF=os.path.join(workdir, "alsoft.conf"))
    # The high scores of this run only.
    env = dict(env, XDG_DATA_HOME=os.path.join(workdir, "data"))

    game = Game(os.path.abspath(args.binary), workdir, env)
    try:
        game.wait_for("GameManager is started up.")
        check("Could not open sprite file" not in game.log(), "a sprite file failed to load")
        check("Unable to load" not in game.log(), "a sound or the music failed to load")
        # The first frames follow the start-up line once the data is loaded.
        menu = game.look_until("1-menu.png", lambda shot: shot.count(None) > 10000 and
                               shot.count(YELLOW, TITLE_REGION) > 500,
                               "the menu screen with its title")

        # First game.
        game.key("p")
        game.wait_for("Spawner initial insect velocity was")
        game.click_spawners()
        title = menu.count(YELLOW, TITLE_REGION)
        game.look_until("2-playing.png", lambda shot: shot.count(None) > 10000 and
                        shot.count(YELLOW, TITLE_REGION) < title // 2,
                        "the game screen without the title")
        midgame = os.path.join(workdir, "2-midgame.png")
        pinned = play_until_game_over(game, 0, midgame)
        if args.screenshot and os.path.exists(midgame):
            shutil.copy(midgame, args.screenshot)

        game.look_until("3-game-over.png", lambda shot: shot.count(RED, FIELD_REGION) > 100,
                        "the game-over picture")
        game.wait_for("is on the Pin Board. Delaying deletion.", at_least=8)
        wait_for_menu(game, "4-menu-again.png")

        # Second game.
        spawned = game.count("Spawner initial insect velocity was")
        game.key("p")
        game.wait_for("Spawner initial insect velocity was", at_least=spawned + 1)
        pins_before = game.count("was pinned. Placing it at Pin Board slot")
        game.wait_for("was pinned. Placing it at Pin Board slot", at_least=pins_before + 1,
                      timeout=60, while_doing=game.click_spawners)
        if args.minutes:
            play_until_game_over(game, pins_before)
            wait_for_menu(game, "5-menu-again.png")
            growth, games = play_for(game, args.minutes)

        game.key("q")
        status = game.process.wait(timeout=WAIT_S)
        check(status == 0, f"the game ended with status {status}")
        log = game.log()
        check("GameManager is shutting down." in log, "no shut-down line in the log")
        check(log.rstrip().endswith("LogManager is shutting down."), "the log does not end cleanly")
        check_log_quiet(log)
        check(game.terminal() == "", f"the game wrote to the terminal:\n{game.terminal()}")
        if args.minutes:
            print(f"play test: {games} games in {args.minutes:g} min; the log grew by "
                  f"{growth / 1024:.1f} KiB a minute, {len(log) / 1024:.0f} KiB in all")

        if pulse:
            pulse.stop()
            rms, count = raw_rms(pulse.path)
        else:
            rms, count = wav_rms(capture)
        check(count > 0 and rms > 0.005, f"the captured sound is silent (RMS {rms:.5f})")
        print(f"play test: {pinned} pins in the first game, sound RMS {rms:.4f} "
              f"over {count} samples")
    except BaseException:
        if game.process.poll() is None:
            game.process.kill()
        if pulse:
            pulse.stop()
        print(f"play test failed; the log and screenshots are in {workdir}", file=sys.stderr)
        try:
            print(game.log()[-3000:], file=sys.stderr)
        except OSError:
            pass
        raise
    shutil.rmtree(workdir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("binary")
    parser.add_argument("root")
    parser.add_argument("--screenshot", help="save a screenshot of the game in progress here")
    parser.add_argument("--audio", choices=["openal", "pulse"], default="openal",
                        help="how the game's sound is captured: OpenAL Soft's wave backend "
                             "(SFML 2) or a private PulseAudio server (SFML 3)")
    parser.add_argument("--minutes", type=float, default=0,
                        help="go on playing games for this long and print the log's growth")
    args = parser.parse_args()
    try:
        run(args)
    except PlayError as error:
        print(f"play test: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
