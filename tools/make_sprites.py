#!/usr/bin/env python3
# Writes Tarrowen's 13 sprite files into tarrowen/sprites/ and re-reads them to check the format.
# Run from the repository root: python3 tools/make_sprites.py [--preview]
"""Character art of Tarrowen.

Screen: 128 x 48 cells of 8 x 16 pixels, so characters are twice as tall as
they are wide. A frame is drawn centred on its object's position (for an even
size the cell right of / below the middle lands on it) and every character,
space included, is opaque.

Frame rows are written between two fence characters '|' so that leading and
trailing spaces stay visible and exact: the line "|(\\|/)|" is the row "(\\|/)".
Only the first and last character of a fenced line are fences; a '|' inside
the row is art.

--preview prints the menu screen and a screen of play as they would be drawn,
built from the frames defined here.
"""

import os
import sys

SPRITE_DIR = os.path.join("tarrowen", "sprites")
SCREEN_W, SCREEN_H = 128, 48
COLORS = ("black", "red", "green", "yellow", "blue", "magenta", "cyan", "white")
FENCE = "|"


def fenced(text):
    """Turns a block of fenced lines into a list of rows (fences removed)."""
    rows = []
    for number, line in enumerate(text.strip("\n").split("\n"), 1):
        line = line.strip()
        if len(line) < 2 or line[0] != FENCE or line[-1] != FENCE:
            raise ValueError("art line %d is not fenced: %r" % (number, line))
        rows.append(line[1:-1])
    return rows


# ---------------------------------------------------------------- block font

# 7 x 5 capitals for the two big titles.
FONT = {
    "A": """
|  ###  |
| #   # |
|#######|
|#     #|
|#     #|
""",
    "E": """
|#######|
|#      |
|#####  |
|#      |
|#######|
""",
    "G": """
| ######|
|#      |
|#  ####|
|#     #|
| ##### |
""",
    "M": """
|#     #|
|##   ##|
|# # # #|
|#  #  #|
|#     #|
""",
    "N": """
|##    #|
|# #   #|
|#  #  #|
|#   # #|
|#    ##|
""",
    "O": """
| ##### |
|#     #|
|#     #|
|#     #|
| ##### |
""",
    "R": """
|###### |
|#     #|
|###### |
|#   #  |
|#    ##|
""",
    "T": """
|#######|
|   #   |
|   #   |
|   #   |
|   #   |
""",
    "V": """
|#     #|
|#     #|
| #   # |
|  # #  |
|   #   |
""",
    "W": """
|#     #|
|#     #|
|#  #  #|
|# # # #|
| #   # |
""",
    " ": """
|     |
|     |
|     |
|     |
|     |
""",
}
GLYPHS = {letter: fenced(art) for letter, art in FONT.items()}


def banner(text, gap=2):
    """Block-letter rows of text, letters `gap` columns apart."""
    rows = []
    for r in range(5):
        rows.append((" " * gap).join(GLYPHS[c][r] for c in text))
    return rows


# ---------------------------------------------------------------- helpers


def canvas(width, height, fill=" "):
    return [[fill] * width for _ in range(height)]


def put(grid, x, y, text):
    """Writes text into a grid row; it must fit."""
    if y < 0 or y >= len(grid) or x < 0 or x + len(text) > len(grid[0]):
        raise ValueError("text %r does not fit at (%d, %d)" % (text, x, y))
    for i, ch in enumerate(text):
        grid[y][x + i] = ch


def put_centred(grid, y, text):
    put(grid, (len(grid[0]) - len(text)) // 2, y, text)


def put_block(grid, x, y, rows):
    for i, row in enumerate(rows):
        put(grid, x, y + i, row)


def box(grid, x0, y0, x1, y1, horizontal, vertical, corner):
    """Draws a rectangle outline from (x0, y0) to (x1, y1) inclusive."""
    for x in range(x0, x1 + 1):
        grid[y0][x] = horizontal
        grid[y1][x] = horizontal
    for y in range(y0, y1 + 1):
        grid[y][x0] = vertical
        grid[y][x1] = vertical
    for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        grid[y][x] = corner


def rows_of(grid):
    return ["".join(row) for row in grid]


# ---------------------------------------------------------------- insects

# Wings open, then wings folded; 5 x 2.
BUTTERFLY = [
    fenced("""
|(\\|/)|
|(/|\\)|
"""),
    fenced("""
| \\|/ |
| /|\\ |
"""),
]

# Long narrow wings beating; 5 x 1.
QUILLWING = [
    fenced("""
|>=#=<|
"""),
    fenced("""
|-=#=-|
"""),
]

# Striped body, wings up then flat; 3 x 2.
BEE = [
    fenced("""
|\\ /|
|<8>|
"""),
    fenced("""
|- -|
|<8>|
"""),
]

# ---------------------------------------------------------------- cursors

NEUTRAL_CURSOR = [["+"]]
CLICKED_CURSOR = [["X"]]

# ---------------------------------------------------------------- spawner

# A hive whose door opens and closes; 5 x 3.
SPAWNER = [
    fenced("""
| ,-. |
|(###)|
| `-' |
"""),
    fenced("""
| ,-. |
|(#o#)|
| `-' |
"""),
]

# ---------------------------------------------------------------- sold tag

# A price tag on a string, blinking; 11 x 3, centred at (10, 10).
SOLD_TAG = [
    fenced("""
| _________ |
|/o  SOLD! ||
|\\_________||
"""),
    fenced("""
| _________ |
|/o *SOLD!*||
|\\_________||
"""),
]

# ---------------------------------------------------------------- border

# Layout of the window in cells.
PANEL_X = 106  # divider column between the field and the pin board panel
TOP_SHELF_Y = 7  # divider row under the sequence strip
BOTTOM_SHELF_Y = 42  # divider row above the score plaque
EDGE_H, EDGE_V, JOINT = "=", "|", "+"
SHELF = "-"


def make_border():
    g = canvas(SCREEN_W, SCREEN_H)
    box(g, 0, 0, SCREEN_W - 1, SCREEN_H - 1, EDGE_H, EDGE_V, JOINT)
    for y in range(1, SCREEN_H - 1):
        g[y][PANEL_X] = EDGE_V
    g[0][PANEL_X] = JOINT
    g[SCREEN_H - 1][PANEL_X] = JOINT
    for y in (TOP_SHELF_Y, BOTTOM_SHELF_Y):
        for x in range(1, PANEL_X):
            g[y][x] = SHELF
        g[y][0] = JOINT
        g[y][PANEL_X] = JOINT
    put(g, 74, 0, "[ TARROWEN ]")
    return [rows_of(g)]


# ---------------------------------------------------------------- pin board

BOARD_X, BOARD_Y = 116, 24
BOARD_W = 19  # columns 107 .. 125, inside the border's right panel
SLOT_YS = [6 * s - 1 for s in range(1, 9)]


def make_pin_board():
    g = canvas(BOARD_W, SCREEN_H)
    left = BOARD_X - BOARD_W // 2
    top = BOARD_Y - SCREEN_H // 2
    centre = BOARD_X - left
    # Top and bottom rows continue the border's edge.
    put(g, 0, 0, "===[ PIN BOARD ]===")
    put(g, 0, SCREEN_H - 1, EDGE_H * BOARD_W)
    for slot, y in enumerate(SLOT_YS, 1):
        row = y - top
        g[row - 2][centre] = "o"  # the pin the insect hangs from
        put(g, 2, row - 1, "%d." % slot)
        if row + 2 < SCREEN_H - 1:
            put(g, 2, row + 2, ". " * 7 + ".")
    return [rows_of(g)]


# ---------------------------------------------------------------- sequence

SEQ_X, SEQ_Y = 34, 4
SEQ_W, SEQ_H = 62, 5  # columns 3 .. 64, rows 2 .. 6
SEQ_PLACES = [9 + 10 * i for i in range(6)]


def make_sequence():
    g = canvas(SEQ_W, SEQ_H)
    left = SEQ_X - SEQ_W // 2
    box(g, 0, 0, SEQ_W - 1, SEQ_H - 1, "-", "|", "+")
    put(g, 3, 0, "[ CATCH IN ORDER ]")
    for i, x in enumerate(SEQ_PLACES):
        put(g, x - left, SEQ_H - 1, str(i + 1))
        if i > 0:
            sep = x - 5 - left
            g[1][sep] = ":"
            g[2][sep] = ">"
            g[3][sep] = ":"
    return [rows_of(g)]


# ---------------------------------------------------------------- score

# Plaque in the lower-left compartment, rows 43 .. 46. The game writes the
# rank title from column 13 of row 43 and the centred "$" text on row 45.
SCORE = [
    fenced("""
|| RANK:                |
||- - - - - - - - - - -||
|| PURSE               ||
|'---------------------'|
"""),
]

# ---------------------------------------------------------------- start screen

# Big butterfly of the title, wings open then closing.
MOTIF = [
    fenced("""
| ,-._           _.-, |
|(    `-.     .-'    )|
| `.     `(o)'     ,' |
| ,'    ,'(|)`.    `. |
|(__,.-'   ^   `-.,__)|
"""),
    fenced("""
|     ,-._   _.-,     |
|    (    `.'    )    |
|     `.  (o)  ,'     |
|     ,'  (|)  `.     |
|    (__,' ^ `.__)    |
"""),
]

SPARKLES = [(4, 1), (75, 1), (13, 12), (64, 13), (9, 18), (70, 19), (6, 22), (73, 22)]


def make_game_start():
    frames = []
    for f in range(2):
        g = canvas(80, 24)
        box(g, 0, 0, 79, 23, "=", "|", "+")
        put_block(g, (80 - 70) // 2, 2, banner("TARROWEN"))
        put_centred(g, 8, "- a game of wings and pins -")
        put_block(g, (80 - len(MOTIF[f][0])) // 2, 10, MOTIF[f])
        put_centred(g, 16, "Pin the insects the sequence asks for; click a bee to slow time")
        put(g, 14, 17, BUTTERFLY[f][0])
        put(g, 14, 18, BUTTERFLY[f][1] + " butterfly")
        put(g, 37, 18, QUILLWING[f][0] + " quillwing")
        put(g, 60, 17, BEE[f][0])
        put(g, 60, 18, BEE[f][1] + " bee")
        put_centred(g, 20, ">  Press P to play  <" if f == 0 else "   Press P to play   ")
        put_centred(g, 21, "Press Q to quit")
        for i, (x, y) in enumerate(SPARKLES):
            g[y][x] = "*" if (i + f) % 2 == 0 else "."
        frames.append(rows_of(g))
    return frames


# ---------------------------------------------------------------- game over

GO_W, GO_H = 81, 12


def make_game_over():
    """Six frames: an empty dotted frame, GAME, GAME OVER, then a pulsing frame."""
    words = banner("GAME OVER")
    game_only = banner("GAME")
    frames = []
    outlines = [(".", ":", "."), ("-", "|", "+"), ("-", "|", "+"),
                ("#", "#", "#"), ("=", "|", "+"), ("#", "#", "#")]
    for f, (h, v, c) in enumerate(outlines):
        g = canvas(GO_W, GO_H)
        box(g, 0, 0, GO_W - 1, GO_H - 1, h, v, c)
        x = (GO_W - len(words[0])) // 2
        if f == 1:
            put_block(g, x, 2, game_only)
        elif f >= 2:
            put_block(g, x, 2, words)
        if f >= 3:
            put_centred(g, 8, "The pin board is full.")
            put_centred(g, 9, "Back to the start in a moment...")
        frames.append(rows_of(g))
    return frames


# ---------------------------------------------------------------- table

# file name -> (colour, slowdown, frames); every frame is a list of rows.
SPRITES = {
    "neutral_cursor.txt": ("white", 0, [["".join(r) for r in NEUTRAL_CURSOR]]),
    "clicked_cursor.txt": ("red", 0, [["".join(r) for r in CLICKED_CURSOR]]),
    "game_start.txt": ("yellow", 10, make_game_start()),
    "game_over.txt": ("red", 12, make_game_over()),
    "pin_board.txt": ("yellow", 0, make_pin_board()),
    "border.txt": ("green", 0, make_border()),
    "spawner.txt": ("white", 8, SPAWNER),
    "bee.txt": ("yellow", 3, BEE),
    "butterfly.txt": ("white", 4, BUTTERFLY),
    "quillwing.txt": ("white", 3, QUILLWING),
    "sequence.txt": ("white", 0, make_sequence()),
    "score.txt": ("cyan", 0, SCORE),
    "sold_tag.txt": ("yellow", 5, SOLD_TAG),
}


def validate(name, colour, slowdown, frames):
    """Raises ValueError unless the sprite is well formed."""
    if colour not in COLORS:
        raise ValueError("%s: unknown colour %r" % (name, colour))
    if slowdown < 0 or not frames:
        raise ValueError("%s: bad slowdown or no frames" % name)
    height = len(frames[0])
    width = len(frames[0][0]) if height else 0
    if width < 1 or height < 1:
        raise ValueError("%s: empty first frame" % name)
    for f, frame in enumerate(frames):
        if len(frame) != height:
            raise ValueError("%s: frame %d has %d rows, expected %d" % (name, f, len(frame), height))
        for r, row in enumerate(frame):
            if len(row) != width:
                raise ValueError("%s: frame %d row %d is %d wide, expected %d: %r"
                                 % (name, f, r, len(row), width, row))
            bad = [ch for ch in row if not " " <= ch <= "~"]
            if bad:
                raise ValueError("%s: frame %d row %d holds non-printable %r" % (name, f, r, bad))
    return width, height


def write_sprite(path, colour, slowdown, frames, width, height):
    lines = [str(len(frames)), str(width), str(height), str(slowdown), colour]
    for frame in frames:
        lines.extend(frame)
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def read_sprite(path):
    """Reads a sprite file with the loader's rules; returns (count, w, h, slowdown, colour, frames)."""
    with open(path, "rb") as f:
        data = f.read()
    if b"\r" in data:
        raise ValueError("%s: carriage return found" % path)
    lines = data.decode("ascii").split("\n")

    def number(index, minimum):
        text = lines[index]
        if not text.isdigit() or int(text) < minimum:
            raise ValueError("%s: line %d %r is not a number >= %d" % (path, index + 1, text, minimum))
        return int(text)

    count, width, height, slowdown = number(0, 1), number(1, 1), number(2, 1), number(3, 0)
    colour = lines[4]
    if colour not in COLORS:
        raise ValueError("%s: line 5 %r is not a colour" % (path, colour))
    frames = []
    for f in range(count):
        frame = []
        for r in range(height):
            index = 5 + f * height + r
            if index >= len(lines) or len(lines[index]) != width:
                raise ValueError("%s: line %d has the wrong width" % (path, index + 1))
            frame.append(lines[index])
        frames.append(frame)
    if lines[5 + count * height:] != [""]:
        raise ValueError("%s: unexpected lines after the last frame" % path)
    return count, width, height, slowdown, colour, frames


# ---------------------------------------------------------------- preview


def draw(screen, frame, x, y):
    """Paints a frame the way the engine does: centred, every cell opaque."""
    height, width = len(frame), len(frame[0])
    for r, row in enumerate(frame):
        for c, ch in enumerate(row):
            cx, cy = int(x + c - width // 2), int(y + r - height // 2)
            if 0 <= cx < SCREEN_W and 0 <= cy < SCREEN_H:
                screen[cy][cx] = ch


def preview():
    f = {name: frames for name, (_, _, frames) in SPRITES.items()}
    menu = canvas(SCREEN_W, SCREEN_H)
    draw(menu, f["border.txt"][0], 64, 24)
    draw(menu, f["game_start.txt"][0], 64, 24)

    play = canvas(SCREEN_W, SCREEN_H)
    draw(play, f["border.txt"][0], 64, 24)  # altitude 2, in creation order
    for x, y in ((50, 20), (30, 32), (70, 32)):
        draw(play, f["spawner.txt"][0], x, y)
    draw(play, f["butterfly.txt"][0], 40, 14)
    draw(play, f["quillwing.txt"][1], 85, 26)
    draw(play, f["bee.txt"][0], 20, 24)
    draw(play, f["sold_tag.txt"][0], 10, 10)
    draw(play, f["pin_board.txt"][0], 116, 24)  # altitude 3
    draw(play, f["score.txt"][0], 13, 45)
    put(play, 13, 43, "Bug Universal Arbiter")
    put(play, 11, 45, "$1455")
    draw(play, f["sequence.txt"][0], 34, 4)
    insects = ["butterfly.txt", "quillwing.txt", "butterfly.txt", "quillwing.txt",
               "butterfly.txt", "butterfly.txt"]
    for x, name in zip(SEQ_PLACES, insects):  # altitude 4
        draw(play, f[name][0], x, 4)
    for y, name in zip(SLOT_YS, insects + ["quillwing.txt", "butterfly.txt"]):
        draw(play, f[name][0], 116, y)
    draw(play, f["neutral_cursor.txt"][0], 60, 28)

    over = [row[:] for row in play]
    draw(over, f["game_over.txt"][-1], 51.2, 24)
    for title, screen in (("menu", menu), ("play", play), ("game over", over)):
        print("---- %s" % title)
        print("\n".join(rows_of(screen)))


# ---------------------------------------------------------------- main


def main():
    if "--preview" in sys.argv[1:]:
        preview()
        return 0
    os.makedirs(SPRITE_DIR, exist_ok=True)
    for name, (colour, slowdown, frames) in SPRITES.items():
        width, height = validate(name, colour, slowdown, frames)
        path = os.path.join(SPRITE_DIR, name)
        write_sprite(path, colour, slowdown, frames, width, height)
        count, w, h, s, c, back = read_sprite(path)
        if (count, w, h, s, c, back) != (len(frames), width, height, slowdown, colour, frames):
            raise ValueError("%s: file does not read back as written" % path)
        print("%-20s %3d x %-3d frames %d  slowdown %-2d %s" % (name, w, h, count, s, c))
    return 0


if __name__ == "__main__":
    sys.exit(main())
