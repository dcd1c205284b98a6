#include "DisplayManager.h"

#include <dlfcn.h>
#include <link.h>

#include <SFML/Graphics.hpp>
#include <SFML/System/Err.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <streambuf>
#include <string>

#include "LogManager.h"
#include "utility.h"

// Last: Xlib defines macros (None, Bool, Status...) that clash with C++ names.
#include <X11/Xlib.h>

namespace qw {

namespace {

// The text class pads each glyph quad by one pixel on every side (the font
// leaves transparent texels around each glyph in the page texture).
const float GLYPH_PADDING = 1.f;

// One character's glyph quad as a one-character bold text lays it out with its
// origin at the text position (pen at x 0, baseline at y = character size), and
// its texture rectangle in page pixels. Whitespace has no quad.
struct GlyphQuad {
  bool cached = false;
  bool visible = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
};

// The window library aborts the process when it cannot reach the X server, so
// connect first. The probe connection stays open until the window has its own:
// an X server may reset when its last client leaves, refusing new ones meanwhile.
class DisplayProbe {
 public:
  DisplayProbe() : m_p_display(XOpenDisplay(nullptr)) {}
  ~DisplayProbe() {
    if (m_p_display != nullptr)
      XCloseDisplay(m_p_display);
  }
  DisplayProbe(const DisplayProbe&) = delete;
  DisplayProbe& operator=(const DisplayProbe&) = delete;

  bool isReachable() const { return m_p_display != nullptr; }

  // The one line for the terminal when no X server answers.
  static void tellUnreachable(LogManager& log) {
    const char* p_name = XDisplayName(nullptr);
    if (p_name == nullptr || *p_name == '\0')
      log.writeStderr(
          "cannot open an X display: DISPLAY is not set; is an X server running? set DISPLAY");
    else
      log.writeStderr("cannot open the X display '%s'; is an X server running? set DISPLAY",
                      p_name);
  }

 private:
  ::Display* m_p_display;
};

// Sends what the graphics library writes to sf::err() into the log, one
// WARNING line "SFML: ..." per line; while the log is not started, to where
// it went before. Made once, after the stream and the log so that both
// outlive it; at exit it gives the stream its old buffer back, for library
// objects that still report while they are destroyed later. Locked: audio
// threads write too.
class LibraryMessagesToLog : public std::streambuf {
 public:
  static void install() { static LibraryMessagesToLog instance; }

 private:
  LibraryMessagesToLog() : m_log(LogManager::getInstance()), m_p_previous(sf::err().rdbuf()) {
    sf::err().rdbuf(this);
  }
  ~LibraryMessagesToLog() override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_line.empty())
      writeLine();
    sf::err().rdbuf(m_p_previous);
  }

  int overflow(int ch) override {
    if (traits_type::eq_int_type(ch, traits_type::eof()))
      return traits_type::not_eof(ch);
    const char c = traits_type::to_char_type(ch);
    xsputn(&c, 1);
    return ch;
  }
  std::streamsize xsputn(const char* p_s, std::streamsize n) override {
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (std::streamsize i = 0; i < n; i++) {
      if (p_s[i] == '\n')
        writeLine();
      else
        m_line.push_back(p_s[i]);
    }
    return n;
  }

  void writeLine() {
    if (m_log.isStarted()) {
      m_log.writeLog(WARNING, "SFML: %s", m_line.c_str());
    } else if (m_p_previous != nullptr) {
      m_line.push_back('\n');
      m_p_previous->sputn(m_line.data(), static_cast<std::streamsize>(m_line.size()));
      m_p_previous->pubsync();
    }
    m_line.clear();
  }

  LogManager& m_log;
  std::streambuf* m_p_previous;
  std::mutex m_mutex;
  std::string m_line;
};

// Why the font file cannot serve, for the person running the program: the
// system's reason when it cannot be read, else what its table directory
// shows to be wrong.
std::string describeFontProblem(const std::string& filename) {
  const std::string replace = "; put a TrueType font there";
  std::FILE* p_file = std::fopen(filename.c_str(), "rb");
  if (p_file == nullptr)
    return std::string(std::strerror(errno)) + "; start the program in the folder that holds " +
           filename;
  std::string data;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, p_file)) > 0)
    data.append(buffer, got);
  const int read_error = std::ferror(p_file) ? errno : 0;
  std::fclose(p_file);
  if (read_error != 0)
    return std::string(std::strerror(read_error)) + replace;
  if (data.empty())
    return "the file is empty" + replace;
  const auto number = [&data](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; i++)
      v = v << 8 | static_cast<unsigned char>(data[at + static_cast<std::size_t>(i)]);
    return v;
  };
  const std::string tag = data.substr(0, 4);
  if (data.size() < 12 || (tag != std::string("\0\1\0\0", 4) && tag != "true" && tag != "OTTO"))
    return "the file is not a TrueType font" + replace;
  // The directory: 12 bytes, then 16 per table (tag, checksum, offset, length).
  const std::uint64_t tables = number(4, 2);
  std::uint64_t needed = 12 + 16 * tables;
  for (std::uint64_t t = 0; t < tables && 12 + 16 * (t + 1) <= data.size(); t++)
    needed = std::max(needed, number(12 + 16 * t + 8, 4) + number(12 + 16 * t + 12, 4));
  if (needed > data.size())
    return "the file is cut short (" + std::to_string(data.size()) + " bytes, its tables need " +
           std::to_string(needed) + ")" + replace;
  return "the font data is damaged" + replace;
}

// The window's OpenGL driver (a "*_dri.so" module) is loaded with the window
// and unloaded when the last X connection closes, at exit. The tables it
// builds lazily while drawing would then lose their only references, and leak
// checkers report them as leaks with stacks that name no module. Keep it
// loaded until the process ends.
void keepGlDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* p_info, std::size_t, void*) {
        if (p_info->dlpi_name != nullptr && std::strstr(p_info->dlpi_name, "_dri.so") != nullptr)
          dlopen(p_info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

sf::Color toSfmlColor(Color color) {
  switch (color) {
    case BLACK:
      return sf::Color::Black;
    case RED:
      return sf::Color::Red;
    case GREEN:
      return sf::Color::Green;
    case YELLOW:
      return sf::Color::Yellow;
    case BLUE:
      return sf::Color::Blue;
    case MAGENTA:
      return sf::Color::Magenta;
    case CYAN:
      return sf::Color::Cyan;
    default:
      return sf::Color::White;
  }
}

// A rectangle in window pixels, [x0, x1) x [y0, y1): it covers the pixels
// whose centres lie inside.
struct PixelBox {
  float x0, y0, x1, y1;

  bool isEmpty() const { return x0 >= x1 || y0 >= y1; }
  bool meets(const PixelBox& o) const {
    return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1 && !isEmpty() && !o.isEmpty();
  }
  PixelBox within(const PixelBox& o) const {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
};

// Replaces `pieces` by what of them lies outside `cut` (at most four boxes
// each: full-width bands above and below, and the parts left and right of it).
void subtractBox(std::vector<PixelBox>& pieces, const PixelBox& cut, std::vector<PixelBox>& out) {
  out.clear();
  for (const PixelBox& p : pieces) {
    if (!p.meets(cut)) {
      out.push_back(p);
      continue;
    }
    if (cut.y0 > p.y0)
      out.push_back({p.x0, p.y0, p.x1, cut.y0});
    if (cut.y1 < p.y1)
      out.push_back({p.x0, cut.y1, p.x1, p.y1});
    const float y0 = std::max(p.y0, cut.y0);
    const float y1 = std::min(p.y1, cut.y1);
    if (cut.x0 > p.x0)
      out.push_back({p.x0, y0, cut.x0, y1});
    if (cut.x1 < p.x1)
      out.push_back({cut.x1, y0, p.x1, y1});
  }
  pieces.swap(out);
}

// The first pixel edge at or after the pixel centres a rectangle edge at `v`
// takes in: the pixels from there on have their centres at or beyond `v`.
float coveredFrom(float v) {
  return std::ceil(v - 0.5f);
}

// A whole number of pixels (and not absurdly far off screen).
bool isPixelAligned(float v) {
  return std::fabs(v) < 1e6f && std::floor(v) == v;
}

bool isSameCell(const Cell& a, const Cell& b) {
  return a.position.getX() == b.position.getX() && a.position.getY() == b.position.getY() &&
         a.ch == b.ch && a.color == b.color && a.background == b.background;
}

// How many leading cells `a` and `b` have in common.
std::size_t sharedPrefix(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && isSameCell(a[i], b[i]))
    i++;
  return i;
}

// Leading cells two frames in a row must share before their image is kept.
const std::size_t MIN_RETAINED_CELLS = 1024;

bool resizeTexture(sf::Texture& texture, sf::Vector2u size) {
#if SFML_VERSION_MAJOR >= 3
  return texture.resize(size);
#else
  return texture.create(size.x, size.y);
#endif
}

unsigned int glyphCharacterSize() {
  // The smaller cell side, doubled; charHeight() when they are equal.
  const float smaller = charWidth() < charHeight() ? charWidth() : charHeight();
  return static_cast<unsigned int>(2 * smaller);
}

}  // namespace

struct DisplayManager::Impl {
  sf::RenderWindow* p_window = nullptr;  // owned
  sf::Font font;
  // Glyph quads by character byte; size and style never change, and the
  // texture rectangles stay valid when the font's page texture grows.
  std::array<GlyphQuad, 256> glyphs;
  // Working storage of drawBatch(), kept between frames.
  std::vector<sf::Vertex> vertices;
  std::vector<PixelBox> covers;                    // each cell's background rectangle
  std::vector<std::vector<std::size_t>> buckets;   // cells whose rectangle meets a square
  std::vector<std::vector<std::size_t>*> touched;  // buckets to empty after the batch
  std::vector<PixelBox> pieces, spare;             // what is left of a glyph quad
  int grid_columns = 0, grid_rows = 0;             // of the bucket grid
  static constexpr int BUCKET = 16;
  // Cells off the pixel grid are drawn one by one (see drawAlone): the
  // placements give the transforms a rectangle shape and a text at the cell
  // would have, the arrays their vertices in local coordinates.
  sf::Transformable rectangle_place, text_place;
  std::array<sf::Vertex, 6> rectangle_fan;
  std::array<sf::Vertex, 6> glyph_triangles;

  // The retained prefix (see paintRetainedPrefix). The back buffer holds
  // nothing but `clear_color` while `is_cleared`.
  bool is_cleared = false;
  Color clear_color = BLACK;
  // The last frame's cells, if painted on a cleared back buffer.
  std::vector<Cell> previous;
  bool previous_on_clear = false;
  Color previous_clear = BLACK;
  // Leading cells whose look (painted on `retained_clear`, with the font page
  // at `retained_page` pixels) `p_retained_image` holds; empty when none.
  // Made on first use: a texture needs a display to exist.
  std::vector<Cell> retained;
  Color retained_clear = BLACK;
  sf::Vector2u retained_page;
  std::unique_ptr<sf::Texture> p_retained_image;

  const GlyphQuad& glyphQuad(char ch, unsigned int size) {
    GlyphQuad& quad = glyphs[static_cast<unsigned char>(ch)];
    if (quad.cached)
      return quad;
    quad.cached = true;
    // The code point a one-character string built from `ch` holds.
    const std::uint32_t code = sf::String(ch)[0];
    if (code == U' ' || code == U'\t' || code == U'\n' || code == U'\r')
      return quad;
    const sf::Glyph& glyph = font.getGlyph(code, size, true);
    const float baseline = static_cast<float>(size);
    quad.visible = true;
#if SFML_VERSION_MAJOR >= 3
    const sf::Vector2f at = glyph.bounds.position, extent = glyph.bounds.size;
    const sf::Vector2f tex_at(glyph.textureRect.position), tex_extent(glyph.textureRect.size);
#else
    const sf::Vector2f at(glyph.bounds.left, glyph.bounds.top);
    const sf::Vector2f extent(glyph.bounds.width, glyph.bounds.height);
    const sf::Vector2f tex_at(static_cast<float>(glyph.textureRect.left),
                              static_cast<float>(glyph.textureRect.top));
    const sf::Vector2f tex_extent(static_cast<float>(glyph.textureRect.width),
                                  static_cast<float>(glyph.textureRect.height));
#endif
    quad.left = at.x - GLYPH_PADDING;
    quad.right = at.x + extent.x + GLYPH_PADDING;
    quad.top = baseline + (at.y - GLYPH_PADDING);
    quad.bottom = baseline + (at.y + extent.y + GLYPH_PADDING);
    quad.u1 = tex_at.x - GLYPH_PADDING;
    quad.v1 = tex_at.y - GLYPH_PADDING;
    quad.u2 = tex_at.x + tex_extent.x + GLYPH_PADDING;
    quad.v2 = tex_at.y + tex_extent.y + GLYPH_PADDING;
    return quad;
  }

  // Paints cells at whole-pixel positions with one draw call over the font's
  // page texture, looking exactly as if each cell's background rectangle and
  // then its glyph were drawn in turn.
  //
  // Drawn in turn, the rectangle of a cell covers the parts of earlier glyphs
  // that reach into it (a bold glyph is wider than its cell). The batch
  // instead draws all rectangles first, merging runs of adjacent ones of one
  // colour, then every glyph in order with the parts removed that a later
  // rectangle of the batch covers. A glyph quad keeps its texture mapping and
  // is only cut along pixel edges, so each pixel left of it samples the
  // texture at the same point as before.
  void drawBatch(const Cell* p_begin, const Cell* p_end) {
    const std::size_t count = static_cast<std::size_t>(p_end - p_begin);
    if (count == 0)
      return;
    const float cell_width = charWidth();
    const float cell_height = charHeight();
    const unsigned int size = glyphCharacterSize();
    // Load new glyphs before building: that may grow and re-upload the page.
    for (const Cell* p_c = p_begin; p_c != p_end; ++p_c)
      glyphQuad(p_c->ch, size);

    // Everything is cut to the window: primitives reaching out of it send the
    // whole draw call down the renderer's slow clipping path.
    const PixelBox window_box = {0, 0, static_cast<float>(p_window->getSize().x),
                                 static_cast<float>(p_window->getSize().y)};

    grid_columns = static_cast<int>(p_window->getSize().x + BUCKET - 1) / BUCKET;
    grid_rows = static_cast<int>(p_window->getSize().y + BUCKET - 1) / BUCKET;
    buckets.resize(static_cast<std::size_t>(grid_columns * grid_rows));

    // The pixels each background rectangle covers. At whole-pixel positions
    // its edges lie three tenths of a pixel away from the nearest centres.
    covers.resize(count);
    for (std::size_t i = 0; i < count; i++) {
      const float x0 = p_begin[i].position.getX() * cell_width - cell_width / 10;
      const float y0 = p_begin[i].position.getY() * cell_height + cell_height / 5;
      covers[i] = PixelBox{coveredFrom(x0), coveredFrom(y0), coveredFrom(x0 + cell_width),
                           coveredFrom(y0 + cell_height)}
                      .within(window_box);
      forEachBucket(covers[i], [&](std::vector<std::size_t>& bucket) {
        if (bucket.empty())
          touched.push_back(&bucket);
        bucket.push_back(i);
      });
    }

    vertices.clear();
    for (std::size_t i = 0; i < count;) {
      PixelBox span = covers[i];
      const Color color = p_begin[i].background;
      for (i++;
           i < count && !span.isEmpty() && !covers[i].isEmpty() && p_begin[i].background == color &&
           covers[i].y0 == span.y0 && covers[i].y1 == span.y1 && covers[i].x0 == span.x1;
           i++)
        span.x1 = covers[i].x1;
      appendQuad(span, toSfmlColor(color), span, span);
    }
    // Opaque and untextured: the same pixels as a rectangle blended over them.
    p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles,
                   sf::RenderStates(sf::BlendNone));
    vertices.clear();

    for (std::size_t i = 0; i < count; i++) {
      const Cell& cell = p_begin[i];
      const GlyphQuad& q = glyphs[static_cast<unsigned char>(cell.ch)];
      if (!q.visible)
        continue;
      const float px = cell.position.getX() * cell_width;
      const float py = cell.position.getY() * cell_height;
      const PixelBox quad = {px + q.left, py + q.top, px + q.right, py + q.bottom};
      pieces.assign(1, quad.within(window_box));
      forEachBucket(quad, [&](std::vector<std::size_t>& bucket) {
        for (std::size_t k : bucket)
          if (k > i && covers[k].meets(quad))
            subtractBox(pieces, covers[k], spare);
      });
      const sf::Color ink = toSfmlColor(cell.color);
      for (const PixelBox& piece : pieces)
        appendQuad(piece, ink, quad, {q.u1, q.v1, q.u2, q.v2});
    }

    sf::RenderStates states;
    states.texture = &font.getTexture(size);
    p_window->draw(vertices.data(), vertices.size(), sf::PrimitiveType::Triangles, states);
    for (std::vector<std::size_t>* p_bucket : touched)
      p_bucket->clear();
    touched.clear();
  }

  // Two triangles covering `box`, in a text's vertex order, with the texture
  // coordinates of the linear map that takes `whole` to `texture`.
  void appendQuad(const PixelBox& box, sf::Color color, const PixelBox& whole,
                  const PixelBox& texture) {
    if (box.isEmpty())
      return;
    const auto u = [&](float x) {
      return texture.x0 + (texture.x1 - texture.x0) * (x - whole.x0) / (whole.x1 - whole.x0);
    };
    const auto v = [&](float y) {
      return texture.y0 + (texture.y1 - texture.y0) * (y - whole.y0) / (whole.y1 - whole.y0);
    };
    const sf::Vertex top_left{sf::Vector2f(box.x0, box.y0), color,
                              sf::Vector2f(u(box.x0), v(box.y0))};
    const sf::Vertex top_right{sf::Vector2f(box.x1, box.y0), color,
                               sf::Vector2f(u(box.x1), v(box.y0))};
    const sf::Vertex bottom_left{sf::Vector2f(box.x0, box.y1), color,
                                 sf::Vector2f(u(box.x0), v(box.y1))};
    const sf::Vertex bottom_right{sf::Vector2f(box.x1, box.y1), color,
                                  sf::Vector2f(u(box.x1), v(box.y1))};
    vertices.insert(vertices.end(),
                    {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right});
  }

  // Calls f with every bucket of the grid of BUCKET-pixel squares over the
  // window that `box` (clamped to the window) touches.
  template <typename F>
  void forEachBucket(const PixelBox& box, F f) {
    const auto clamp = [](float v, int n) {
      return std::min(std::max(static_cast<int>(std::floor(v / BUCKET)), 0), n - 1);
    };
    for (int by = clamp(box.y0, grid_rows); by <= clamp(box.y1, grid_rows); by++)
      for (int bx = clamp(box.x0, grid_columns); bx <= clamp(box.x1, grid_columns); bx++)
        f(buckets[static_cast<std::size_t>(by * grid_columns + bx)]);
  }

  // Paints one cell as a rectangle shape and then a one-character bold text
  // would: the same vertices in the same primitives under the same transforms
  // (the translation stays in the transform, where the renderer rounds it its
  // own way) and blending, so they are rasterised alike. The shapes' own
  // bookkeeping (string, geometry rebuild) is left out, and the rectangle is
  // textured with the opaque white square every font page keeps at its top
  // left corner (for underlines): sampled at its centre that leaves the fill
  // colour exactly as it is, and both draws share one texture, which spares
  // the renderer a texture switch per draw (most of the cost of a cell).
  void drawAlone(const Cell& cell) {
    const float cell_width = charWidth();
    const float cell_height = charHeight();
    const Vector p = spacesToPixels(cell.position);
    // Loading a new glyph may replace the page texture: take it after.
    const unsigned int size = glyphCharacterSize();
    const GlyphQuad& q = glyphQuad(cell.ch, size);
    const sf::Texture& page = font.getTexture(size);

    // A rectangle's fan: its centre, its four corners, the first corner again.
    const sf::Color fill = toSfmlColor(cell.background);
    const sf::Vector2f corners[4] = {sf::Vector2f(0, 0), sf::Vector2f(cell_width, 0),
                                     sf::Vector2f(cell_width, cell_height),
                                     sf::Vector2f(0, cell_height)};
    const sf::Vector2f white(1, 1);  // the centre of the 2 x 2 texel square
    rectangle_fan[0] = sf::Vertex{sf::Vector2f(cell_width / 2, cell_height / 2), fill, white};
    for (std::size_t k = 0; k < 5; k++)
      rectangle_fan[k + 1] = sf::Vertex{corners[k % 4], fill, white};
    rectangle_place.setPosition(sf::Vector2f(p.getX() - cell_width / 10, p.getY() + cell_height / 5));
    sf::RenderStates rectangle_states;
    rectangle_states.transform *= rectangle_place.getTransform();
    rectangle_states.texture = &page;
    p_window->draw(rectangle_fan.data(), rectangle_fan.size(), sf::PrimitiveType::TriangleFan, rectangle_states);

    if (!q.visible)
      return;
    const sf::Color ink = toSfmlColor(cell.color);
    const sf::Vertex top_left{sf::Vector2f(q.left, q.top), ink, sf::Vector2f(q.u1, q.v1)};
    const sf::Vertex top_right{sf::Vector2f(q.right, q.top), ink, sf::Vector2f(q.u2, q.v1)};
    const sf::Vertex bottom_left{sf::Vector2f(q.left, q.bottom), ink, sf::Vector2f(q.u1, q.v2)};
    const sf::Vertex bottom_right{sf::Vector2f(q.right, q.bottom), ink, sf::Vector2f(q.u2, q.v2)};
    glyph_triangles = {top_left, top_right, bottom_left, bottom_left, top_right, bottom_right};
    text_place.setPosition(sf::Vector2f(p.getX(), p.getY()));
    sf::RenderStates text_states;
    text_states.transform *= text_place.getTransform();
    text_states.texture = &page;
    p_window->draw(glyph_triangles.data(), glyph_triangles.size(), sf::PrimitiveType::Triangles, text_states);
  }

  // Cells at whole-pixel positions go into batches, which look exactly like a
  // rectangle shape and a text drawn per cell. Elsewhere the text's
  // translation, applied in the vertex transform, rounds differently from a
  // batch's sums, so such a cell is drawn alone, with its own two transformed
  // draws, between the batches around it.
  void paintCells(const Cell* p_begin, const Cell* p_end) {
    const Cell* p_first = p_begin;  // first cell of the batch being collected
    for (const Cell* p_c = p_begin; p_c != p_end; ++p_c) {
      const Vector p = spacesToPixels(p_c->position);
      if (isPixelAligned(p.getX()) && isPixelAligned(p.getY()))
        continue;
      drawBatch(p_first, p_c);
      drawAlone(*p_c);
      p_first = p_c + 1;
    }
    drawBatch(p_first, p_end);
  }

  // A window-sized texture for the kept image; null (and no image kept) when
  // none can be made.
  sf::Texture* retainedImage() {
    if (p_retained_image == nullptr)
      p_retained_image = std::make_unique<sf::Texture>();
    if (p_retained_image->getSize() != p_window->getSize() &&
        !resizeTexture(*p_retained_image, p_window->getSize())) {
      retained.clear();
      return nullptr;
    }
    return p_retained_image.get();
  }

  // Games paint the same background first every frame. When the frame starts
  // with the cells of the kept image, on the same clear colour and font page,
  // the image is copied over the whole window instead (texel for pixel, no
  // blending: the very pixels painting them gave). Otherwise, when the frame
  // shares at least MIN_RETAINED_CELLS leading cells with the last one, those
  // are painted and the back buffer is kept as the new image. Needs a back
  // buffer holding only the clear colour; returns how many leading cells are
  // painted.
  std::size_t paintRetainedPrefix(const std::vector<Cell>& cells) {
    const sf::Vector2u page = font.getTexture(glyphCharacterSize()).getSize();
    std::size_t painted = 0;
    if (!retained.empty() && retained_clear == clear_color && retained_page == page &&
        cells.size() >= retained.size() &&
        std::equal(retained.begin(), retained.end(), cells.begin(), isSameCell)) {
      p_window->draw(sf::Sprite(*p_retained_image), sf::RenderStates(sf::BlendNone));
      painted = retained.size();
    } else if (previous_on_clear && previous_clear == clear_color) {
      const std::size_t shared = sharedPrefix(cells, previous);
      sf::Texture* p_image = shared >= MIN_RETAINED_CELLS ? retainedImage() : nullptr;
      if (p_image != nullptr) {
        paintCells(cells.data(), cells.data() + shared);
        p_image->update(*p_window);
        retained.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(shared));
        retained_clear = clear_color;
        retained_page = font.getTexture(glyphCharacterSize()).getSize();
        painted = shared;
      }
    }
    return painted;
  }
};

DisplayManager::DisplayManager() : m_p_impl(new Impl) {
  setType("DisplayManager");
}

DisplayManager::~DisplayManager() {
  // Only a failed font load leaves a window without a started manager (and so
  // without a shutDown()); release it with the rest.
  delete m_p_impl->p_window;
  m_p_impl->p_window = nullptr;
}

DisplayManager& DisplayManager::getInstance() {
  static DisplayManager instance;
  return instance;
}

int DisplayManager::startUp() {
  LogManager& log = LogManager::getInstance();
  if (isStarted()) {
    log.writeLog(INFO, "DisplayManager is already started.");
    return 0;
  }
  Impl& impl = *m_p_impl;
  if (impl.p_window != nullptr)
    return 0;

  LibraryMessagesToLog::install();
  {
    const DisplayProbe probe;
    if (!probe.isReachable()) {
      log.writeLog(ERROR, "Unable to allocate game window.");
      DisplayProbe::tellUnreachable(log);
      return -1;
    }
    const unsigned int width = static_cast<unsigned int>(m_window_horizontal_pixels);
    const unsigned int height = static_cast<unsigned int>(m_window_vertical_pixels);
#if SFML_VERSION_MAJOR >= 3
    impl.p_window = new sf::RenderWindow(sf::VideoMode({width, height}, 32),
                                         sf::String(m_window_title), sf::Style::Titlebar,
                                         sf::State::Windowed, sf::ContextSettings());
#else
    impl.p_window = new sf::RenderWindow(sf::VideoMode(width, height, 32),
                                         sf::String(m_window_title), sf::Style::Titlebar,
                                         sf::ContextSettings());
#endif
  }
  if (!impl.p_window->isOpen()) {
    delete impl.p_window;
    impl.p_window = nullptr;
    log.writeLog(ERROR, "Unable to allocate game window.");
    log.writeStderr("cannot open a window on the X display '%s'; %s has the details",
                    XDisplayName(nullptr), LOGFILE_NAME.c_str());
    return -1;
  }
  // Centred on the screen: some window systems leave placing it to the
  // program, and SFML 3.0 on X11 asks for a place half off the screen.
  const sf::VideoMode desktop = sf::VideoMode::getDesktopMode();
#if SFML_VERSION_MAJOR >= 3
  const sf::Vector2i screen(desktop.size);
#else
  const sf::Vector2i screen(static_cast<int>(desktop.width), static_cast<int>(desktop.height));
#endif
  const sf::Vector2i window_size(impl.p_window->getSize());
  impl.p_window->setPosition(sf::Vector2i(std::max(0, (screen.x - window_size.x) / 2),
                                          std::max(0, (screen.y - window_size.y) / 2)));
  impl.p_window->setMouseCursorVisible(false);
  impl.p_window->setVerticalSyncEnabled(true);
  keepGlDriverLoaded();

#if SFML_VERSION_MAJOR >= 3
  const bool font_loaded = impl.font.openFromFile(FONT_FILE_DEFAULT);
#else
  const bool font_loaded = impl.font.loadFromFile(FONT_FILE_DEFAULT);
#endif
  if (!font_loaded) {
    log.writeLog(ERROR, "Unable to load font file '%s'.", FONT_FILE_DEFAULT.c_str());
    log.writeStderr("cannot load the font file '%s': %s", absolutePath(FONT_FILE_DEFAULT).c_str(),
                    describeFontProblem(FONT_FILE_DEFAULT).c_str());
    return -1;
  }
  // A text loads these two glyphs before its own (for its strike-through and
  // space widths). Loading them first here as well gives the page texture the
  // layout per-cell texts would give it, so that glyphs off the pixel grid,
  // sampled between texels, blend exactly the same texels.
  static_cast<void>(impl.font.getGlyph(U'x', glyphCharacterSize(), true));
  static_cast<void>(impl.font.getGlyph(U' ', glyphCharacterSize(), true));
  Manager::startUp();
  log.writeLog(INFO, "DisplayManager is started up.");
  return 0;
}

void DisplayManager::shutDown() {
  LogManager& log = LogManager::getInstance();
  if (!isStarted()) {
    log.writeLog(INFO, "DisplayManager is already shut down.");
    return;
  }
  log.writeLog(INFO, "DisplayManager is shutting down.");
  Impl& impl = *m_p_impl;
  if (impl.p_window != nullptr) {
    impl.p_window->close();
    delete impl.p_window;
    impl.p_window = nullptr;
  }
  impl.is_cleared = false;
  impl.previous_on_clear = false;
  impl.previous.clear();
  impl.retained.clear();
  impl.p_retained_image.reset();
  m_frame_cells.clear();
  Manager::shutDown();
}

int DisplayManager::drawCh(Vector world_pos, char ch, Color color) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  if (!isQuillwingColorValid(color)) {
    LogManager::getInstance().writeLog(
        WARNING, "Invalid color provided. Using default quillwing color for character.");
    color = COLOR_DEFAULT;
  }
  m_frame_cells.push_back(Cell{world_pos, ch, color, m_background_color});
  return 0;
}

int DisplayManager::drawString(Vector world_pos, std::string str, Justification just,
                               Color color) const {
  if (m_p_impl->p_window == nullptr)
    return -1;
  const float length = static_cast<float>(str.size());
  Vector start = world_pos;
  if (just == JUSTIFY_CENTER)
    start.setX(world_pos.getX() - length * 0.5f);
  else if (just == JUSTIFY_RIGHT)
    start.setX(world_pos.getX() - length);
  for (std::string::size_type i = 0; i < str.size(); i++)
    drawCh(Vector(start.getX() + static_cast<float>(i), start.getY()), str[i], color);
  return 0;
}

int DisplayManager::setBackgroundColor(Color new_color) {
  if (!isQuillwingColorValid(new_color)) {
    m_background_color = WHITE;
    LogManager::getInstance().writeLog(
        WARNING, "Invalid color provided. Using default quillwing color for window background.");
    return -1;
  }
  m_background_color = new_color;
  return 0;
}

int DisplayManager::renderFrame() {
  Impl& impl = *m_p_impl;
  if (impl.p_window == nullptr)
    return -1;
  if (m_frame_cells.empty())
    return 0;  // the back buffer and the last frame stay as they are
  const std::size_t first = impl.is_cleared ? impl.paintRetainedPrefix(m_frame_cells) : 0;
  impl.paintCells(m_frame_cells.data() + first, m_frame_cells.data() + m_frame_cells.size());
  impl.previous_on_clear = impl.is_cleared;
  impl.previous_clear = impl.clear_color;
  impl.is_cleared = false;
  impl.previous.swap(m_frame_cells);
  m_frame_cells.clear();
  return 0;
}

int DisplayManager::swapBuffers() {
  sf::RenderWindow* p_window = m_p_impl->p_window;
  if (p_window == nullptr)
    return -1;
  renderFrame();
  p_window->display();
  p_window->clear(mapQuillwingColorToSFMLColor(m_background_color));
  m_p_impl->is_cleared = true;
  m_p_impl->clear_color = m_background_color;
  return 0;
}

sf::Image DisplayManager::captureFrame() const {
  sf::RenderWindow* p_window = m_p_impl->p_window;
  // No texture without a window: it would make an OpenGL context of its own.
  if (p_window == nullptr)
    return sf::Image();
  sf::Texture texture;
  if (!resizeTexture(texture, p_window->getSize()))
    return sf::Image();
  texture.update(*p_window);
  return texture.copyToImage();
}

int DisplayManager::getHorizontal() const {
  return m_window_horizontal_chars;
}
int DisplayManager::getVertical() const {
  return m_window_vertical_chars;
}
int DisplayManager::getHorizontalPixels() const {
  return m_window_horizontal_pixels;
}
int DisplayManager::getVerticalPixels() const {
  return m_window_vertical_pixels;
}

sf::RenderWindow* DisplayManager::getWindow() const {
  return m_p_impl->p_window;
}

sf::Color DisplayManager::mapQuillwingColorToSFMLColor(Color color) const {
  return toSfmlColor(color);
}

bool DisplayManager::isQuillwingColorValid(Color color) const {
  return static_cast<unsigned int>(color) <= static_cast<unsigned int>(WHITE);
}

const std::vector<Cell>& DisplayManager::getFrameCells() const {
  return m_frame_cells;
}

std::string DisplayManager::frameAsText(int left, int top, int width, int height) const {
  if (width <= 0 || height <= 0)
    return std::string();
  std::vector<std::string> rows(static_cast<std::size_t>(height),
                                std::string(static_cast<std::size_t>(width), ' '));
  for (const Cell& cell : m_frame_cells) {
    // A cell at a fractional position belongs to the cell its origin lies in.
    const int col = static_cast<int>(std::floor(cell.position.getX())) - left;
    const int row = static_cast<int>(std::floor(cell.position.getY())) - top;
    if (col >= 0 && col < width && row >= 0 && row < height)
      rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = cell.ch;
  }
  std::string text;
  for (int r = 0; r < height; r++) {
    if (r > 0)
      text += '\n';
    text += rows[static_cast<std::size_t>(r)];
  }
  return text;
}

float charHeight() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getVerticalPixels()) / static_cast<float>(dm.getVertical());
}

float charWidth() {
  const DisplayManager& dm = DisplayManager::getInstance();
  return static_cast<float>(dm.getHorizontalPixels()) / static_cast<float>(dm.getHorizontal());
}

Vector spacesToPixels(Vector spaces) {
  return Vector(spaces.getX() * charWidth(), spaces.getY() * charHeight());
}

Vector pixelsToSpaces(Vector pixels) {
  return Vector(pixels.getX() / charWidth(), pixels.getY() / charHeight());
}

}  // namespace qw
