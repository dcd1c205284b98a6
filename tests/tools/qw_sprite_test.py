#!/usr/bin/env python3
"""Tests of `qw-sprite check` and `qw-sprite text` (and of `show` refusing to
start, and of the font search its help names), run on sprite files written
to a temporary directory. The two fonts are the ones the engine looks for
after the working directory's qw-font.ttf: the installed one and the build
tree's ("" for none).

    python3 tests/tools/qw_sprite_test.py build/tools/qw-sprite/qw-sprite \
        /usr/local/share/qw/qw-font.ttf build/qw-font.ttf
"""

import os
import pty
import subprocess
import sys
import tempfile
import unittest

BINARY = None
INSTALLED_FONT = None
BUILD_TREE_FONT = None

NOT_LOADED = "ERROR: qw::ResourceManager::loadSprite() - Sprite '{0}' not loaded."

NUMBER_RULE = "; a number line holds the digits 0 to 9 and nothing else"
COLOURS = ("the colour is one of black, red, green, yellow, blue, magenta, cyan, white, in "
           "lower case with nothing else on the line")
STRIPPED = (" and none ends in a space: an editor may have stripped the spaces at the ends of "
            "the rows; pad every row with spaces to {0} characters")

# Sprite files and what `check` prints for each after the file name and ": ":
# OK, or the loader's messages and, where they puzzle, a hint.
CHECK_CASES = [
    ("good.txt", "2\n3\n1\n4\nred\nabc\ndef\n",
     ["OK, 2 frames of 3 x 1, slowdown 4, red"]),
    ("crlf.txt", "1\r\n2\r\n1\r\n\r\ncyan\r\n<>\r\n",
     ["OK, 1 frame of 2 x 1, slowdown 0, cyan"]),
    # A value below the minimum speaks for itself.
    ("zero_frames.txt", "0\n3\n1\n4\nred\nabc\n",
     ["ERROR: Line 1: Frame count 0. Expected frame count greater than 0.",
      "ERROR: Line is: '0'", NOT_LOADED]),
    ("spaced_frames.txt", " 1\n3\n1\n4\nred\nabc\n",
     ["ERROR: Line 1: Frame count 1. Expected frame count greater than 0.",
      "ERROR: Line is: ' 1'", NOT_LOADED,
      "hint: the number has a space before it" + NUMBER_RULE]),
    ("byte_order_mark.txt", "\ufeff1\n3\n1\n4\nred\nabc\n",
     ["ERROR: Line 1: Frame count 0. Expected frame count greater than 0.",
      "ERROR: Line is: '\ufeff1'", NOT_LOADED,
      "hint: the file starts with a UTF-8 byte order mark (the bytes EF BB BF, which editors "
      "do not show): save it without one"]),
    ("digit_and_letter.txt", "3x\n3\n1\n4\nred\nabc\n",
     ["ERROR: Line 1: Frame count 3. Expected frame count greater than 0.",
      "ERROR: Line is: '3x'", NOT_LOADED,
      "hint: the line holds 'x', which is not a digit" + NUMBER_RULE]),
    ("signed_width.txt", "1\n+3\n1\n4\nred\nabc\n",
     ["ERROR: Line 2: Sprite width 3. Expected width greater than 0.",
      "ERROR: Line is: '+3'", NOT_LOADED,
      "hint: the line holds '+', which is not a digit" + NUMBER_RULE]),
    ("huge_height.txt", "1\n3\n99999999999\n4\nred\nabc\n",
     ["ERROR: Line 3: Sprite height 99999999999. Expected height of at most 256.",
      "ERROR: Line is: '99999999999'", NOT_LOADED]),
    ("capital_colour.txt", "1\n3\n1\n4\nCyan\nabc\n",
     ["ERROR: Line 5: Invalid Sprite color.", "ERROR: Line is: 'Cyan'", NOT_LOADED,
      "hint: " + COLOURS + ": write 'cyan'"]),
    ("unknown_colour.txt", "1\n3\n1\n4\nmauve\nabc\n",
     ["ERROR: Line 5: Invalid Sprite color.", "ERROR: Line is: 'mauve'", NOT_LOADED,
      "hint: " + COLOURS]),
    ("short_row.txt", "2\n5\n3\n1\ngreen\naaaaa\naaaaa\naaaaa\nbbbbb\nbbbb\nbbbbb\n",
     ["ERROR: Line 10: Line width 4, expected 5.", "ERROR: Line is: 'bbbb'", NOT_LOADED,
      "hint: 1 of the 6 rows is shorter than 5 characters" + STRIPPED.format(5)]),
    ("stripped.txt", "1\n6\n3\n0\nwhite\n /\\\n/    \\\n\\__/\n",
     ["ERROR: Line 6: Line width 3, expected 6.", "ERROR: Line is: ' /\\'", NOT_LOADED,
      "hint: 2 of the 3 rows are shorter than 6 characters" + STRIPPED.format(6)]),
    # A short row that ends in a space was not stripped.
    ("short_with_space.txt", "1\n6\n2\n0\nwhite\n /\\\n\\__/ \n",
     ["ERROR: Line 6: Line width 3, expected 6.", "ERROR: Line is: ' /\\'", NOT_LOADED]),
    ("ends_early.txt", "3\n2\n2\n0\nred\nab\ncd\nef\ngh\n",
     ["ERROR: Line 10: Line width 0, expected 2.", "ERROR: Line is: ''", NOT_LOADED,
      "hint: the file ends after line 9, before the frames its header promises: 3 frames of "
      "2 rows, on lines 6 to 11; it holds 2 whole frames"]),
    ("ends_in_header.txt", "1\n3\n1\n4\n",
     ["ERROR: Line 5: Invalid Sprite color.", "ERROR: Line is: ''", NOT_LOADED,
      "hint: the file ends after line 4, before line 5, the colour"]),
    ("non_ascii.txt", "1\n4\n1\n0\nred\ncaf\u00e9\n",
     ["ERROR: Line 6: Line width 5, expected 4.", "ERROR: Line is: 'caf\u00e9'", NOT_LOADED,
      "hint: the row holds non-ASCII characters, and each of their bytes counts (and is "
      "drawn) as one character: its 4 characters take 5 bytes; start the file with a line "
      "#utf-8 to have each character take one cell, or use ASCII characters only"]),
    # UTF-8 files: a first line #utf-8, then the header and rows of characters.
    ("utf8.txt", "#utf-8\n2\n4\n1\n3\nyellow\ncaf\u00e9\n\u2665\u2500\u253c\u2500\n",
     ["OK, 2 frames of 4 x 1, slowdown 3, yellow"]),
    ("utf8_crlf.txt", "#utf-8\r\n1\r\n1\r\n1\r\n0\r\nred\r\n\U0001f41b\r\n",
     ["OK, 1 frame of 1 x 1, slowdown 0, red"]),
    ("utf8_marker_in_capitals.txt", "#UTF-8\n1\n1\n1\n0\nred\nx\n",
     ["ERROR: Line 1: Frame count 0. Expected frame count greater than 0.",
      "ERROR: Line is: '#UTF-8'", NOT_LOADED,
      "hint: the line holds '#', which is not a digit" + NUMBER_RULE +
      "; a UTF-8 sprite file's first line is #utf-8, in lower case with nothing else on it"]),
    ("utf8_zero_width.txt", "#utf-8\n1\n0\n1\n0\nred\n\n",
     ["ERROR: Line 3: Sprite width 0. Expected width greater than 0.", "ERROR: Line is: '0'",
      NOT_LOADED]),
    ("utf8_empty_height.txt", "#utf-8\n1\n2\n\n0\nred\nab\n",
     ["ERROR: Line 4: Sprite height 0. Expected height greater than 0.", "ERROR: Line is: ''",
      NOT_LOADED, "hint: the line is empty; line 4 holds the height"]),
    ("utf8_capital_colour.txt", "#utf-8\n1\n2\n1\n0\nRed\nab\n",
     ["ERROR: Line 6: Invalid Sprite color.", "ERROR: Line is: 'Red'", NOT_LOADED,
      "hint: " + COLOURS + ": write 'red'"]),
    ("utf8_wide_row.txt", "#utf-8\n1\n3\n1\n0\nred\n\u2665\u2665\u2665\u2665\n",
     ["ERROR: Line 7: Line width 4, expected 3.", "ERROR: Line is: '\u2665\u2665\u2665\u2665'",
      NOT_LOADED]),
    ("utf8_stripped.txt", "#utf-8\n1\n3\n2\n0\nwhite\n\u2665\n\u2665\u2665\n",
     ["ERROR: Line 7: Line width 1, expected 3.", "ERROR: Line is: '\u2665'", NOT_LOADED,
      "hint: all 2 rows are shorter than 3 characters" + STRIPPED.format(3)]),
    ("utf8_ends_early.txt", "#utf-8\n2\n1\n2\n0\nred\n\u00e9\n\u00e9\n\u00e9\n",
     ["ERROR: Line 10: Line width 0, expected 1.", "ERROR: Line is: ''", NOT_LOADED,
      "hint: the file ends after line 9, before the frames its header promises: 2 frames of "
      "2 rows, on lines 7 to 10; it holds 1 whole frame"]),
    ("utf8_latin1.txt", b"#utf-8\n1\n4\n1\n0\nred\ncaf\xe9\n",
     ["ERROR: Line 7: Invalid UTF-8 at byte 4.", "ERROR: Line is: 'caf\udce9'", NOT_LOADED,
      "hint: the file says it holds UTF-8 (its first line is #utf-8) but this row does not: "
      "save the file as UTF-8 (it may have been saved in another encoding, such as Latin-1)"]),
]


def run(args, cwd, env=None):
    # Bytes that are not UTF-8 (a row quoted from a broken file) read as
    # surrogates.
    return subprocess.run([BINARY, *args], cwd=cwd, env=env, capture_output=True, text=True,
                          errors="surrogateescape", timeout=30)


def run_on_terminal(args, cwd, env):
    """Runs the tool with its output on a pseudo-terminal; returns (status, output)."""
    controller, terminal = pty.openpty()
    process = subprocess.Popen([BINARY, *args], cwd=cwd, env=env, stdout=terminal,
                               stderr=subprocess.DEVNULL)
    os.close(terminal)
    output = b""
    while True:
        try:
            chunk = os.read(controller, 4096)
        except OSError:  # the terminal closes when the tool ends
            break
        if not chunk:
            break
        output += chunk
    os.close(controller)
    return process.wait(timeout=30), output.decode().replace("\r\n", "\n")


class SpriteFiles(unittest.TestCase):
    def setUp(self):
        self.dir_ = tempfile.TemporaryDirectory()
        self.dir = self.dir_.name
        for name, content, _ in CHECK_CASES:
            if isinstance(content, bytes):
                with open(os.path.join(self.dir, name), "wb") as f:
                    f.write(content)
                continue
            with open(os.path.join(self.dir, name), "w", newline="", encoding="utf-8") as f:
                f.write(content)

    def tearDown(self):
        self.dir_.cleanup()


class CheckTest(SpriteFiles):
    def test_each_file_alone(self):
        for name, _, expected in CHECK_CASES:
            with self.subTest(name):
                result = run(["check", name], self.dir)
                lines = [f"{name}: {line.format(name)}" for line in expected]
                self.assertEqual(result.stdout.splitlines(), lines)
                self.assertEqual(result.returncode, 0 if expected[0].startswith("OK") else 1)

    def test_many_files_report_in_order_and_fail_when_one_fails(self):
        result = run(["check", "good.txt", "missing.txt", "crlf.txt"], self.dir)
        self.assertEqual(result.stdout.splitlines(), [
            "good.txt: OK, 2 frames of 3 x 1, slowdown 4, red",
            "missing.txt: ERROR: qw::ResourceManager::loadSprite() - Could not open sprite file "
            "'missing.txt'.",
            "crlf.txt: OK, 1 frame of 2 x 1, slowdown 0, cyan",
        ])
        self.assertEqual(result.returncode, 1)
        self.assertEqual(run(["check", "good.txt", "crlf.txt"], self.dir).returncode, 0)

    def test_a_fifo_and_a_folder_are_refused_at_once(self):
        # A FIFO without a writer would block a reader's open() for good.
        os.mkfifo(os.path.join(self.dir, "fifo.txt"))
        os.mkdir(os.path.join(self.dir, "folder.txt"))
        result = run(["check", "fifo.txt", "folder.txt", "good.txt"], self.dir)
        self.assertEqual(result.stdout.splitlines(), [
            f"{name}: ERROR: qw::ResourceManager::loadSprite() - Could not read sprite file "
            f"'{name}': not a regular file." for name in ("fifo.txt", "folder.txt")] + [
            "good.txt: OK, 2 frames of 3 x 1, slowdown 4, red"])
        self.assertEqual(result.returncode, 1)

    def test_more_files_than_the_sprite_table_holds(self):
        result = run(["check"] + ["good.txt"] * 501, self.dir)
        self.assertEqual(result.returncode, 0, result.stdout[-300:])
        self.assertEqual(result.stdout.count(": OK,"), 501)

    def test_leaves_the_log_of_the_working_directory_alone(self):
        log = os.path.join(self.dir, "quillwing.log")
        with open(log, "w") as f:
            f.write("a game's log\n")
        run(["check", "zero_frames.txt"], self.dir)
        with open(log) as f:
            self.assertEqual(f.read(), "a game's log\n")
        self.assertEqual(sorted(os.listdir(self.dir)),
                         sorted([c[0] for c in CHECK_CASES] + ["quillwing.log"]))

    def test_usage_errors(self):
        for args in (["check"], [], ["frobnicate", "good.txt"], ["text"],
                     ["text", "good.txt", "--frame", "x"], ["show"]):
            with self.subTest(args):
                result = run(args, self.dir)
                self.assertEqual(result.returncode, 2)
                self.assertIn("usage: qw-sprite check FILE...", result.stderr)


class TextTest(SpriteFiles):
    GOOD = ["good.txt: 2 frames of 3 x 1, slowdown 4, red",
            "frame 0", "+---+", "|abc|", "+---+",
            "frame 1", "+---+", "|def|", "+---+"]

    def test_plain_when_not_a_terminal(self):
        result = run(["text", "good.txt"], self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), self.GOOD)

    def test_utf8_frames_one_character_a_cell(self):
        result = run(["text", "utf8.txt"], self.dir)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout.splitlines(), [
            "utf8.txt: 2 frames of 4 x 1, slowdown 3, yellow",
            "frame 0", "+----+", "|caf\u00e9|", "+----+",
            "frame 1", "+----+", "|\u2665\u2500\u253c\u2500|", "+----+"])

    def test_one_frame(self):
        result = run(["text", "good.txt", "--frame", "1"], self.dir)
        self.assertEqual(result.stdout.splitlines(), self.GOOD[:1] + self.GOOD[5:])
        result = run(["text", "--frame", "2", "good.txt"], self.dir)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        self.assertEqual(result.stderr, "qw-sprite: good.txt has no frame 2 (its frames are 0 to 1)\n")

    def test_colour_on_a_terminal_unless_no_color(self):
        env = dict(os.environ)
        env.pop("NO_COLOR", None)
        status, output = run_on_terminal(["text", "good.txt"], self.dir, env)
        self.assertEqual(status, 0)
        self.assertEqual(output.splitlines()[3], "|\x1b[31mabc\x1b[0m|")
        self.assertEqual(output.splitlines()[7], "|\x1b[31mdef\x1b[0m|")
        env["NO_COLOR"] = "1"
        status, output = run_on_terminal(["text", "good.txt"], self.dir, env)
        self.assertEqual(output.splitlines(), self.GOOD)

    def test_a_broken_file_gives_the_loader_messages(self):
        for command in ("text", "show"):
            with self.subTest(command):
                result = run([command, "capital_colour.txt"], self.dir)
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(), [
                    "capital_colour.txt: ERROR: Line 5: Invalid Sprite color.",
                    "capital_colour.txt: ERROR: Line is: 'Cyan'",
                    "capital_colour.txt: " + NOT_LOADED.format("capital_colour.txt"),
                    "capital_colour.txt: hint: " + COLOURS + ": write 'cyan'",
                ])


class ShowTest(SpriteFiles):
    def test_without_a_display_it_says_so(self):
        env = dict(os.environ)
        env.pop("DISPLAY", None)
        result = run(["show", "good.txt"], self.dir, env)
        self.assertEqual(result.returncode, 1)
        self.assertIn("cannot open an X display: DISPLAY is not set", result.stderr)
        self.assertIn("qw-sprite: the engine did not start", result.stderr)
        self.assertIn("qw-sprite: ERROR: Unable to allocate game window.", result.stderr)


class HelpTest(unittest.TestCase):
    # `show` uses the display's own search, and the help names its files in
    # its order: the working directory's qw-font.ttf, the installed font, the
    # build tree's.
    def test_help_names_the_engines_font_search(self):
        with tempfile.TemporaryDirectory() as work:
            result = run(["--help"], work)
        self.assertEqual(result.returncode, 0)
        lines = [line.strip() for line in result.stdout.splitlines()]
        start = lines.index("The window's font is the engine's: the first of") + 1
        end = lines.index("that exists.")
        files = ["qw-font.ttf of the working directory"] + \
            [f for f in (INSTALLED_FONT, BUILD_TREE_FONT) if f]
        self.assertEqual([line.rstrip(",") for line in lines[start:end]], files)
        self.assertTrue(INSTALLED_FONT.endswith("/share/qw/qw-font.ttf"), INSTALLED_FONT)

    def test_help_names_the_utf8_marker(self):
        with tempfile.TemporaryDirectory() as work:
            result = run(["--help"], work)
        text = " ".join(result.stdout.split())
        self.assertIn("A file whose first line is #utf-8 holds UTF-8 characters, one a cell", text)


if __name__ == "__main__":
    BINARY = os.path.realpath(sys.argv.pop(1))
    INSTALLED_FONT = sys.argv.pop(1)
    BUILD_TREE_FONT = sys.argv.pop(1)
    unittest.main()
