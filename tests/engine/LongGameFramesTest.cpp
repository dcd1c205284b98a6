// A long game's frames, shown one after another by swapBuffers() in one
// window and read back from the X server after each swap, against the same
// frames drawn the plain way (per cell a background rectangle, then a bold
// one-character text) in a second window: every frame alike, pixel for pixel,
// however many frames came before it (the renderer's atlas of tiles, the
// font's page texture and the back buffer's state build up over a game).
//
// The window at scale 1 (cells of 8 x 16) and 2 (16 x 32, the plain drawing
// scaled to them: the rectangle w x 2w at (x w - w / 10, y 2w + 2w / 5), the
// glyph of size 2w at (x w, y 2w)).
//
// Seeded: QW_FRAMES_SEED picks the sequence (default 1), QW_FRAMES how many
// frames it has (default 1000 at scale 1 and 200 at scale 2, or 300 and 60 in
// a sanitizer build). A failure prints the seed, the frame and what it drew;
// running with the same seed and at least that many frames replays it. Runs
// on an X server of its own, tall enough for both windows one above the
// other.

#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <qw/DisplayManager.h>
#include <qw/LogManager.h>

#include "DisplayInternals.h"
#include "SfmlTestSupport.h"
#include "TestSupport.h"
#include "render/Renderer.h"

// Last: Xlib's macros (None, Bool...) clash with C++ names.
#include "XPixels.h"

namespace {

using qw::Color;
using qw::DisplayManager;
using qw::Vector;

// Frames of a run at window scale 1 and 2 (a frame at 2 has four times the
// pixels to draw, read and compare).
#if defined(__SANITIZE_ADDRESS__)
const int DEFAULT_FRAMES[] = {300, 60};
#else
const int DEFAULT_FRAMES[] = {1000, 200};
#endif

// Frames seen differing before the run stops (each waits a while for the
// window's pixels first).
const int MAX_DIFFERING = 5;

int envNumber(const char* name, int fallback) {
  const char* p_value = std::getenv(name);
  return p_value != nullptr && *p_value != '\0' ? std::atoi(p_value) : fallback;
}

const char* colorName(Color c) {
  static const char* const names[] = {"black", "red",     "green", "yellow",
                                      "blue",  "magenta", "cyan",  "white"};
  return c >= 0 && c <= 7 ? names[c] : "invalid";
}

// What a frame asks of the display, in order.
struct Op {
  enum Kind { CH, STRING, BACKGROUND } kind;
  Vector position;
  std::string text;  // one byte for CH
  qw::Justification just;
  Color color;
};

Op ch(float x, float y, char c, Color color) {
  return Op{Op::CH, Vector(x, y), std::string(1, c), qw::JUSTIFY_LEFT, color};
}
Op string(float x, float y, const std::string& text, qw::Justification just, Color color) {
  return Op{Op::STRING, Vector(x, y), text, just, color};
}
Op background(Color color) {
  return Op{Op::BACKGROUND, Vector(), "", qw::JUSTIFY_LEFT, color};
}
bool operator==(const Op& a, const Op& b) {
  return a.kind == b.kind && a.position.getX() == b.position.getX() &&
         a.position.getY() == b.position.getY() && a.text == b.text && a.just == b.just &&
         a.color == b.color;
}
// The colour setBackgroundColor() keeps: an invalid one turns white.
Color kept(Color color) {
  return color >= qw::BLACK && color <= qw::WHITE ? color : qw::WHITE;
}

struct GameFrame {
  std::string what;
  std::vector<Op> ops;
};

// Makes the frames of a game, each from the seed's generator, some from the
// frame before (repeated, or sharing its start).
class FrameMaker {
 public:
  explicit FrameMaker(unsigned seed) : m_random(seed) {}

  GameFrame next() {
    GameFrame frame;
    const int kind = pick(0, 99);
    std::ostringstream what;
    if (kind < 22) {
      const int changes = pick(0, 6);
      what << "full screen, " << changes << " background changes";
      fullScreen(frame.ops, changes, pick(0, 3) == 0);
    } else if (kind < 36) {
      const int objects = pick(20, 400);
      what << "full screen and " << objects << " objects";
      fullScreen(frame.ops, pick(0, 2), false);
      addObjects(frame.ops, objects);
    } else if (kind < 48) {
      const int lines = pick(1, 30);
      what << lines << " strings";
      addStrings(frame.ops, lines);
    } else if (kind < 58 && !m_previous.empty()) {
      what << "the frame before again";
      frame.ops = m_previous;
    } else if (kind < 70 && !m_previous.empty()) {
      const std::size_t shared =
          static_cast<std::size_t>(pick(0, static_cast<int>(m_previous.size())));
      const int objects = pick(1, 200);
      what << "the first " << shared << " of the frame before's " << m_previous.size()
           << " draws, then " << objects << " objects";
      frame.ops.assign(m_previous.begin(),
                       m_previous.begin() + static_cast<std::ptrdiff_t>(shared));
      addObjects(frame.ops, objects);
    } else if (kind < 86) {
      const int objects = pick(1, 600);
      what << objects << " objects";
      addObjects(frame.ops, objects);
    } else if (kind < 94) {
      what << "all 256 bytes";
      allBytes(frame.ops);
    } else if (kind < 97) {
      what << "nothing";
    } else {
      what << "a background colour only";
    }
    // The colour the frame ends with clears the buffer after it is shown.
    if (pick(0, 4) == 0) {
      const Color next = randomColor(false);
      frame.ops.push_back(background(next));
      what << "; next clear " << colorName(next);
    }
    frame.what = what.str();
    m_previous = frame.ops;
    return frame;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
  // Mostly valid colours; with `invalid`, now and then one out of range.
  Color randomColor(bool invalid) {
    if (invalid && pick(0, 40) == 0)
      return Color(pick(0, 1) == 0 ? -1 : 8 + pick(0, 100));
    return Color(pick(0, 7));
  }
  char printable() { return static_cast<char>(pick(32, 126)); }
  char anyByte() { return static_cast<char>(pick(0, 255)); }

  // Every cell of the grid row by row, the background changed now and then.
  void fullScreen(std::vector<Op>& ops, int changes, bool any_byte) {
    std::vector<int> change_at;
    for (int i = 0; i < changes; i++)
      change_at.push_back(pick(0, 128 * 48 - 1));
    const int palette = pick(1, 8);  // a screen of a few colours, or of all
    const Color first = randomColor(false);
    for (int y = 0; y < 48; y++)
      for (int x = 0; x < 128; x++) {
        if (std::count(change_at.begin(), change_at.end(), y * 128 + x) > 0)
          ops.push_back(background(randomColor(false)));
        const char c = any_byte ? anyByte() : pick(0, 5) == 0 ? ' ' : printable();
        ops.push_back(ch(static_cast<float>(x), static_cast<float>(y), c,
                         Color((first + pick(0, palette - 1)) % 8)));
      }
  }

  // Moving things: on whole cells, at whole pixels, anywhere; any byte.
  void addObjects(std::vector<Op>& ops, int count) {
    for (int i = 0; i < count; i++) {
      if (pick(0, 60) == 0)
        ops.push_back(background(randomColor(true)));
      float x = std::uniform_real_distribution<float>(-1.5f, 129.0f)(m_random);
      float y = std::uniform_real_distribution<float>(-1.5f, 49.0f)(m_random);
      const int place = pick(0, 2);
      if (place < 2) {
        const float step = place == 0 ? 1.0f : 0.125f;
        x = std::floor(x / step) * step;
        y = std::floor(y / step) * step;
      }
      ops.push_back(ch(x, y, pick(0, 3) == 0 ? anyByte() : printable(), randomColor(true)));
    }
  }

  void addStrings(std::vector<Op>& ops, int lines) {
    for (int i = 0; i < lines; i++) {
      std::string text;
      const int length = pick(0, 60);
      for (int k = 0; k < length; k++)
        text += pick(0, 30) == 0 ? anyByte() : printable();
      const qw::Justification just = qw::Justification(pick(0, 2));
      if (pick(0, 5) == 0)
        ops.push_back(background(randomColor(false)));
      ops.push_back(string(static_cast<float>(pick(-5, 133)), static_cast<float>(pick(-1, 48)),
                           text, just, randomColor(true)));
    }
  }

  void allBytes(std::vector<Op>& ops) {
    const int shift = pick(0, 255);
    for (int i = 0; i < 256; i++)
      ops.push_back(ch(static_cast<float>(i % 64) * 2, 2.0f + static_cast<float>(i / 64) * 3,
                       static_cast<char>((i + shift) % 256), randomColor(false)));
  }

  std::mt19937 m_random;
  std::vector<Op> m_previous;
};

// The cells an op draws (strings placed as drawString places them).
template <typename Draw>
void forEachCell(const Op& op, Draw draw) {
  if (op.kind == Op::CH) {
    draw(op.position, op.text[0], op.color);
    return;
  }
  const float length = static_cast<float>(op.text.size());
  float x = op.position.getX();
  if (op.just == qw::JUSTIFY_CENTER)
    x -= length * 0.5f;
  else if (op.just == qw::JUSTIFY_RIGHT)
    x -= length;
  for (std::size_t i = 0; i < op.text.size(); i++)
    draw(Vector(x + static_cast<float>(i), op.position.getY()), op.text[i], op.color);
}

// The window scale (the test's parameter) and its cell's width w.
int cellWidth(int scale) {
  return 8 * scale;
}

class LongGameFramesTest : public ::testing::TestWithParam<int> {
 protected:
  LongGameFramesTest() : m_scale(GetParam()), m_width(1024 * m_scale), m_height(768 * m_scale) {}

  // One X server for every scale: the window library keeps its connection to
  // the first server a process opens windows on. Room for the display's
  // window at scale 2, centred, and the plain drawing's above it.
  static void SetUpTestSuite() {
    s_p_server = std::make_unique<qwtest::ScopedXServer>("2048x4800x24");
  }
  static void TearDownTestSuite() { s_p_server.reset(); }

  void SetUp() override {
    ASSERT_EQ(qw::LogManager::getInstance().startUp(), 0);
    ASSERT_EQ(display().setWindowScale(m_scale), 0);
    ASSERT_EQ(display().startUp(), 0);
    ASSERT_EQ(display().getCellScale(), cellWidth(m_scale));
    m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
    m_window = qwtest::windowId(*display().getWindow());
    ASSERT_TRUE(qwtest::loadFont(m_font, qwtest::fontPath()));
    m_p_plain = qwtest::makeWindow(static_cast<unsigned>(m_width), static_cast<unsigned>(m_height),
                                   "plain drawing");
    m_p_plain->setPosition(sf::Vector2i(0, 0));
    m_p_text = qwtest::makeText(m_font, "", 30);
  }
  void TearDown() override {
    m_p_plain.reset();
    if (m_x != nullptr)
      XCloseDisplay(m_x);
    display().shutDown();
    qw::LogManager::getInstance().shutDown();
  }

  static DisplayManager& display() { return DisplayManager::getInstance(); }

  // The frame drawn the plain way on a window cleared to `clear`, which is
  // also the rectangles' colour until the frame's ops change it.
  sf::Image plain(const GameFrame& frame, Color clear) {
    const DisplayManager& dm = display();
    sf::RenderWindow& window = *m_p_plain;
    sf::Color background = dm.mapQuillwingColorToSFMLColor(clear);
    window.clear(background);
    const float w = static_cast<float>(cellWidth(m_scale));
    const float h = 2 * w;
    sf::Text& text = *m_p_text;
    for (const Op& op : frame.ops) {
      if (op.kind == Op::BACKGROUND) {
        background = dm.mapQuillwingColorToSFMLColor(op.color);
        continue;
      }
      forEachCell(op, [&](Vector position, char c, Color color) {
        const Vector p(position.getX() * w, position.getY() * h);
        m_rectangle.setSize(sf::Vector2f(w, h));
        m_rectangle.setFillColor(background);
        qwtest::place(m_rectangle, p.getX() - w / 10, p.getY() + h / 5);
        window.draw(m_rectangle, sf::RenderStates::Default);
        qwtest::drawCellGlyph(window, text, c, static_cast<unsigned>(2 * (w < h ? w : h)),
                              dm.mapQuillwingColorToSFMLColor(color), p.getX(), p.getY());
      });
    }
    return qwtest::backBuffer(window);
  }

  // Queues the frame's ops as a game's objects would, and shows it.
  static void show(const GameFrame& frame) {
    DisplayManager& dm = display();
    for (const Op& op : frame.ops) {
      if (op.kind == Op::BACKGROUND)
        dm.setBackgroundColor(op.color);
      else if (op.kind == Op::CH)
        dm.drawCh(op.position, op.text[0], op.color);
      else
        dm.drawString(op.position, op.text, op.just, op.color);
    }
    ASSERT_EQ(dm.swapBuffers(), 0);
  }

  std::vector<std::uint32_t> shown() const {
    return qwtest::windowPixels(m_x, m_window, m_width, m_height);
  }

  static std::unique_ptr<qwtest::ScopedXServer> s_p_server;
  const int m_scale;
  const int m_width, m_height;  // of both windows
  qwtest::ScopedWorkDir m_dir;
  Display* m_x = nullptr;
  unsigned long m_window = 0;
  sf::Font m_font;
  std::unique_ptr<sf::RenderWindow> m_p_plain;
  std::unique_ptr<sf::Text> m_p_text;
  sf::RectangleShape m_rectangle;
};

std::unique_ptr<qwtest::ScopedXServer> LongGameFramesTest::s_p_server;

struct Difference {
  int pixels = 0;
  int max_delta = 0;
  int first_x = 0, first_y = 0;  // the first pixel that differs
  std::uint32_t plain = 0, shown = 0;
};

// Pixels of the plain drawing (RGBA bytes) against the window's (0xRRGGBB).
Difference compare(const sf::Image& plain, const std::vector<std::uint32_t>& shown) {
  Difference d;
  const std::size_t width = plain.getSize().x;
  const std::size_t count = width * plain.getSize().y;
  if (shown.size() != count || count == 0) {
    d.pixels = static_cast<int>(count);
    return d;
  }
  const std::uint8_t* p_plain = plain.getPixelsPtr();
  for (std::size_t k = 0; k < count; k++, p_plain += 4) {
    const std::uint32_t s = shown[k];
    const int r = static_cast<int>(s >> 16 & 255), g = static_cast<int>(s >> 8 & 255),
              b = static_cast<int>(s & 255);
    if (p_plain[0] == r && p_plain[1] == g && p_plain[2] == b)
      continue;
    if (d.pixels++ == 0) {
      d.first_x = static_cast<int>(k % width);
      d.first_y = static_cast<int>(k / width);
      d.plain = static_cast<std::uint32_t>(p_plain[0] << 16 | p_plain[1] << 8 | p_plain[2]);
      d.shown = s;
    }
    d.max_delta = std::max({d.max_delta, std::abs(p_plain[0] - r), std::abs(p_plain[1] - g),
                            std::abs(p_plain[2] - b)});
  }
  return d;
}

// The last cell of the frame whose background rectangle covers the pixel
// (x, y) (holds its centre), the frame's background starting as `background`,
// with cells `w` pixels wide.
std::string lastCellAt(const GameFrame& frame, Color background, int x, int y, int w) {
  const float cw = static_cast<float>(w), chh = 2 * cw;
  std::string found = "none";
  const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
  for (const Op& op : frame.ops) {
    if (op.kind == Op::BACKGROUND) {
      background = kept(op.color);
      continue;
    }
    forEachCell(op, [&](Vector position, char c, Color color) {
      const float x0 = position.getX() * cw - cw / 10, y0 = position.getY() * chh + chh / 5;
      if (cx < x0 || cx >= x0 + cw || cy < y0 || cy >= y0 + chh)
        return;
      std::ostringstream cell;
      cell << "byte " << static_cast<int>(static_cast<unsigned char>(c)) << " " << colorName(color)
           << " on " << colorName(background) << " at (" << position.getX() << ", "
           << position.getY() << ")";
      found = cell.str();
    });
  }
  return found;
}

TEST_P(LongGameFramesTest, EveryFrameLooksLikePlainDrawing) {
  const unsigned seed = static_cast<unsigned>(envNumber("QW_FRAMES_SEED", 1));
  const int frames = envNumber("QW_FRAMES", DEFAULT_FRAMES[m_scale - 1]);
  std::printf("seed %u, %d frames at window scale %d\n", seed, frames, m_scale);
  FrameMaker maker(seed);
  // The first swap clears the back buffer to black, the colour set now.
  ASSERT_EQ(display().setBackgroundColor(qw::BLACK), 0);
  ASSERT_EQ(display().swapBuffers(), 0);
  // The clear colour of the frame to come: the background colour of the
  // swap before, which its rectangles start with too.
  Color clear = qw::BLACK;
  GameFrame last;
  Color last_clear = qw::BLACK;
  sf::Image expected;
  int differing = 0;
  // At scale 1 every pixel alike; at 2 at most 1 % of them differing (a glyph
  // drawn from its tile may be a level off in a channel at its edges).
  const int allowed = m_scale == 1 ? 0 : m_width * m_height / 100;
  int most = 0;  // pixels differing in the worst frame
  for (int f = 0; f < frames; f++) {
    const GameFrame frame = maker.next();
    if (f == 0 || frame.ops != last.ops || clear != last_clear)
      expected = plain(frame, clear);
    show(frame);
    XSync(m_x, False);
    Difference d;
    // The window's pixels reach the X server on the window library's own
    // connection: wait for them a while before taking a difference.
    qwtest::waitUntil(
        [&]() {
          d = compare(expected, shown());
          return d.pixels <= allowed;
        },
        5.0);
    most = std::max(most, d.pixels);
    if (d.pixels > allowed) {
      differing++;
      ADD_FAILURE() << "frame " << f << " of seed " << seed << " (" << frame.what
                    << "): " << d.pixels << " pixels differ (" << allowed << " may), by up to "
                    << d.max_delta << " in a channel; the first at (" << d.first_x << ", "
                    << d.first_y << "): " << std::hex << d.shown << " shown, " << d.plain
                    << " drawn plain" << std::dec << "; the last cell whose rectangle covers it: "
                    << lastCellAt(frame, clear, d.first_x, d.first_y, cellWidth(m_scale))
                    << "\nreplay: QW_FRAMES_SEED=" << seed << " QW_FRAMES=" << f + 1 << " "
                    << ::testing::internal::GetArgvs()[0] << " --gtest_filter="
                    << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()
                    << "." << ::testing::UnitTest::GetInstance()->current_test_info()->name();
      if (differing == MAX_DIFFERING)
        FAIL() << "stopped after " << differing << " frames differed, at frame " << f;
    }
    last = frame;
    last_clear = clear;
    for (const Op& op : frame.ops)
      if (op.kind == Op::BACKGROUND)
        clear = kept(op.color);
  }
  std::printf("at most %d of %d pixels differed in a frame\n", most, m_width * m_height);
  EXPECT_EQ(differing, 0) << "frames of " << frames << " differ";
  // At scale 1 the glyphs leaving their slots were blended into the grid's
  // picture on the CPU (the driver blending as the CPU does), not drawn after
  // it; at scale 2 the shipped font's glyphs stay in their slots.
  const qw::RenderCounters& counters = qw::DisplayInternals::renderer(display()).getCounters();
  std::printf("%llu of %llu spill pieces blended on the CPU\n",
              static_cast<unsigned long long>(counters.spills_blended),
              static_cast<unsigned long long>(counters.spill_pieces));
  if (m_scale == 1) {
    EXPECT_GT(counters.spills_blended, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(WindowScales, LongGameFramesTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& scale) {
                           return "W" + std::to_string(cellWidth(scale.param));
                         });

}  // namespace
