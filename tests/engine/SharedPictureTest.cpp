// Frames put into the window as the grid's picture through shared memory
// (SharedPicture), without the back buffer: which frames are put, and that a
// put frame looks in the window exactly as the same frame painted into the
// back buffer, after whatever the window showed before. Read back from an X
// server of its own.

#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DisplayCompat.h"
#include "DisplayPlatform.h"
#include "SfmlTestSupport.h"
#include "SharedPicture.h"
#include "TestSupport.h"
#include "render/GraphicsCompat.h"
#include "render/Renderer.h"

// Last: Xlib's macros (None, Bool...) clash with C++ names.
#include "XPixels.h"

namespace {

using qw::Cell;
using qw::Color;
using qw::RenderCounters;
using qw::Vector;

Cell cell(float x, float y, char ch, Color color = qw::YELLOW, Color background = qw::BLACK) {
  return Cell{Vector(x, y), static_cast<unsigned char>(ch), qw::toRgb(color),
              qw::toRgb(background)};
}

// `count` cells in rows of 100 from (x, y).
std::vector<Cell> block(int count, float x, float y, char ch, Color background = qw::BLACK) {
  std::vector<Cell> cells;
  for (int i = 0; i < count; i++)
    cells.push_back(cell(x + static_cast<float>(i % 100), y + static_cast<float>(i / 100), ch,
                         qw::YELLOW, background));
  return cells;
}

// Every cell of the grid in varied characters and colours (`shift` gives
// others): some glyphs' ink leaves their slots.
std::vector<Cell> fullScreen(int shift) {
  std::vector<Cell> cells;
  for (int y = 0; y < 48; y++)
    for (int x = 0; x < 128; x++)
      cells.push_back(cell(static_cast<float>(x), static_cast<float>(y),
                           static_cast<char>(33 + (7 * x + 13 * y + shift) % 94),
                           Color(1 + (x + y) % 7)));
  return cells;
}

std::vector<Cell> operator+(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A window of its own (larger than the grid by `margin` pixels on each side
// when asked, the grid centred in it as the display manager lays it out).
class SharedPictureTest : public ::testing::Test {
 protected:
  void SetUp() override { open(0); }
  void TearDown() override {
    m_renderer.detach();
    m_reference.detach();
    if (m_x != nullptr)
      XCloseDisplay(m_x);
  }

  void open(int margin) {
    m_renderer.detach();
    m_reference.detach();
    m_p_window.reset();
    m_width = 1024 + 2 * margin;
    m_height = 768 + 2 * margin;
    m_p_window = qw::makeWindow(
        sf::Vector2u(static_cast<unsigned int>(m_width), static_cast<unsigned int>(m_height)),
        "SharedPictureTest");
    ASSERT_TRUE(m_p_window->isOpen()) << "needs an X server (xvfb-run)";
    qw::DisplayPlatform::keepGlDriverLoaded();
    m_p_window->setPosition(sf::Vector2i(0, 0));  // all of it on the screen, to be read
    sf::View view(
        sf::FloatRect(sf::Vector2f(static_cast<float>(-margin), static_cast<float>(-margin)),
                      sf::Vector2f(static_cast<float>(m_width), static_cast<float>(m_height))));
    m_p_window->setView(view);
    if (m_font.getInfo().family.empty()) {
      ASSERT_TRUE(qwtest::loadFont(m_font, qwtest::fontPath()));
    }
    m_renderer.attach(*m_p_window, m_font, qw::CellGeometry());
    // The reference: a renderer of its own, everything drawn with GL.
    m_reference.attach(*m_p_window, m_font, qw::CellGeometry());
    qw::RenderOptions gl;
    gl.shared_picture = false;
    gl.cpu_spills = false;
    m_reference.setOptions(gl);
    if (m_x == nullptr)
      m_x = XOpenDisplay(nullptr);
    ASSERT_NE(m_x, nullptr);
    m_window = qwtest::windowId(*m_p_window);
  }

  const RenderCounters& counters() const { return m_renderer.getCounters(); }

  // A caller's own drawing into the window (where no cell of the tests is).
  void drawBar(qw::Renderer& renderer) {
    renderer.invalidate();
    sf::RectangleShape bar(sf::Vector2f(64, 32));
    bar.setPosition(sf::Vector2f(800, 600));
    bar.setFillColor(sf::Color::Green);
    m_p_window->draw(bar);
  }

  // `cells` painted into the back buffer on a clear of `clear` (over the
  // caller's bar when asked) by the reference renderer, as 0xRRGGBB; the
  // renderer under test then holds a clear of `clear`.
  std::vector<std::uint32_t> painted(const std::vector<Cell>& cells, Color clear,
                                     bool bar = false) {
    m_reference.clear(clear);
    if (bar)
      drawBar(m_reference);
    m_reference.paint(cells);
    m_reference.settle();
    const sf::Image image = qwtest::backBuffer(*m_p_window);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < m_height; y++) {
      for (int x = 0; x < m_width; x++) {
        const sf::Color c = qwtest::pixel(image, x, y);
        pixels.push_back((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b);
      }
    }
    m_renderer.clear(clear);
    return pixels;
  }

  // The pixels of the window that differ from `expected`, once they match
  // or after a generous deadline (the X server reads a put after it returns).
  int differing(const std::vector<std::uint32_t>& expected) const {
    std::vector<std::uint32_t> shown;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      shown = qwtest::windowPixels(m_x, m_window, m_width, m_height);
      if (shown == expected)
        return 0;
    } while (std::chrono::steady_clock::now() < deadline);
    if (shown.size() != expected.size())
      return -1;
    int count = 0;
    for (std::size_t i = 0; i < shown.size(); i++)
      count += shown[i] != expected[i];
    return count;
  }

  std::unique_ptr<sf::RenderWindow> m_p_window;
  sf::Font m_font;
  qw::Renderer m_renderer;
  qw::Renderer m_reference;
  Display* m_x = nullptr;
  unsigned long m_window = 0;
  int m_width = 0, m_height = 0;
};

TEST_F(SharedPictureTest, OnlyFramesWhollyInThePictureOnABlankBufferArePut) {
  const std::vector<Cell> text = block(300, 2, 2, 'x') + block(100, 10, 20, '#');
  struct Case {
    const char* what;
    std::vector<Cell> cells;
    bool caller_draws;  // getWindow() given out: the back buffer is not blank
    bool shared_picture;
    bool put;
    bool blends = true;  // the driver blends glyph ink as the CPU does
  };
  const Case cases[] = {
      {"cells on the grid", text, false, true, true},
      {"no cells: the clear colour", {}, false, true, true},
      {"a cell between cells at whole pixels: the overlay, painted in",
       text + block(1, 40.5f, 30, 'o'), false, true, true},
      {"a cell off the pixel grid: the overlay, drawn", text + block(1, 40.37f, 30, 'o'), false,
       true, false},
      {"a caller's own drawing", text, true, true, false},
      {"switched off", text, false, false, false},
      {"ink leaving its slots, blended in", fullScreen(0), false, true, true},
      {"ink leaving its slots, the driver rounding otherwise", fullScreen(1), false, true, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qw::RenderOptions options;
    options.shared_picture = c.shared_picture;
    m_renderer.setOptions(options);
    m_renderer.setInkProbe([&c] { return c.blends; });
    const std::vector<std::uint32_t> expected = painted(c.cells, qw::BLUE, c.caller_draws);
    if (c.caller_draws)
      drawBar(m_renderer);
    const RenderCounters before = counters();
    m_renderer.present(c.cells, qw::BLUE);
    EXPECT_EQ(counters().frames_put - before.frames_put, c.put ? 1u : 0u);
    EXPECT_EQ(counters().frames_painted - before.frames_painted, c.put ? 0u : 1u);
    EXPECT_EQ(counters().frames_shown - before.frames_shown, 1u);
    EXPECT_EQ(differing(expected), 0);
  }
}

// Each frame after the first puts only the rows that changed, unless the
// window's pixels are not the picture's: after a frame shown through the back
// buffer (an overlay cell), after the window lost them, on another clear
// colour (the margins).
TEST_F(SharedPictureTest, WhatTheWindowShowedBeforeNeverShowsThrough) {
  open(20);
  const std::vector<Cell> text = block(300, 2, 2, 'x');
  const std::vector<Cell> with_overlay = text + block(1, 60.37f, 30.1f, 'o');
  const std::vector<Cell> changed = block(300, 2, 2, 'x') + block(1, 5, 40, 'c');
  m_renderer.present(text, qw::BLACK);
  EXPECT_EQ(differing(painted(text, qw::BLACK)), 0);
  {
    SCOPED_TRACE("one cell more: a band");
    const std::uint64_t put = counters().frames_put;
    m_renderer.present(changed, qw::BLACK);
    EXPECT_EQ(counters().frames_put, put + 1);
    EXPECT_EQ(differing(painted(changed, qw::BLACK)), 0);
  }
  {
    SCOPED_TRACE("after a frame with a cell off the pixel grid, the same grid again");
    m_renderer.present(with_overlay, qw::BLACK);
    EXPECT_EQ(differing(painted(with_overlay, qw::BLACK)), 0);
    m_renderer.present(text, qw::BLACK);
    EXPECT_EQ(differing(painted(text, qw::BLACK)), 0);
  }
  {
    SCOPED_TRACE("a cell between cells painted into the picture, then gone");
    const std::vector<Cell> between = text + block(1, 20.5f, 10, 'o', qw::MAGENTA);
    const std::uint64_t put = counters().frames_put;
    m_renderer.present(between, qw::BLACK);
    EXPECT_EQ(differing(painted(between, qw::BLACK)), 0);
    m_renderer.present(text, qw::BLACK);
    EXPECT_EQ(differing(painted(text, qw::BLACK)), 0);
    EXPECT_EQ(counters().frames_put, put + 2);
  }
  {
    SCOPED_TRACE("the window's pixels lost: the repeat is put whole");
    XSetForeground(m_x, DefaultGC(m_x, DefaultScreen(m_x)), 0x00ff00);
    XFillRectangle(m_x, m_window, DefaultGC(m_x, DefaultScreen(m_x)), 0, 0,
                   static_cast<unsigned int>(m_width), static_cast<unsigned int>(m_height));
    XSync(m_x, False);
    m_renderer.windowExposed();
    m_renderer.present(text, qw::BLACK);
    EXPECT_EQ(differing(painted(text, qw::BLACK)), 0);
  }
  {
    SCOPED_TRACE("another clear colour: the margins too");
    m_renderer.clear(qw::RED);
    m_renderer.present(text, qw::RED);
    EXPECT_EQ(differing(painted(text, qw::RED)), 0);
  }
}

// The picture itself: a window it cannot be put into is refused, and one
// destroyed meanwhile ends it without harm.
TEST_F(SharedPictureTest, APictureForAWindowGoneIsRefusedOrReleased) {
  qw::SharedPicture picture;
  EXPECT_FALSE(picture.attach(0x3fffffff, 64, 32)) << "no such window";
  EXPECT_FALSE(picture.isReady());

  const ::Window other = XCreateSimpleWindow(m_x, DefaultRootWindow(m_x), 0, 0, 64, 32, 0, 0, 0);
  XMapWindow(m_x, other);
  XSync(m_x, False);
  ASSERT_TRUE(picture.attach(other, 64, 32));
  std::uint32_t* p_pixels = picture.pixels();
  ASSERT_NE(p_pixels, nullptr);
  for (int i = 0; i < 64 * 32; i++)
    p_pixels[i] = 0x123456;
  EXPECT_TRUE(picture.put(0, 0, 0, 32));
  ASSERT_NE(picture.pixels(), nullptr) << "the put was read";
  const std::vector<std::uint32_t> shown = qwtest::windowPixels(m_x, other, 64, 32);
  EXPECT_EQ(shown, std::vector<std::uint32_t>(64 * 32, 0x123456));

  XDestroyWindow(m_x, other);
  XSync(m_x, False);
  picture.put(0, 0, 0, 32);
  EXPECT_EQ(picture.pixels(), nullptr) << "the server's refusal released it";
  EXPECT_FALSE(picture.isReady());
}

}  // namespace
