/*
 * Saves repainting the start of a frame by keeping a picture of the window as it looks after its
 * leading cells. painted() records a frame, toKeep() compares the next one with it, keep() copies
 * the window once the shared cells are on it, and copy() puts the picture back when a later frame
 * begins with the same cells.
 */
#include "render/KeptImage.h"

#include <algorithm>

#include "render/BackBuffer.h"
#include "render/GlyphCache.h"
#include "render/GraphicsCompat.h"

namespace qw {

namespace {

// Leading cells two frames in a row must share before their image is kept.
const std::size_t MIN_KEPT_CELLS = 1024;

// How many leading cells `a` and `b` have in common.
std::size_t sharedPrefix(const std::vector<Cell>& a, const std::vector<Cell>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i])
    i++;
  return i;
}

}  // namespace

void KeptImage::reset() {
  m_previous.clear();
  m_previous_on_clear = false;
  m_kept.clear();
  m_p_image.reset();
}

std::size_t KeptImage::copy(PaintContext& context, const std::vector<Cell>& cells,
                            Color clear_color) {
  // Another clear colour or page size makes the picture stale. The length test must precede
  // std::equal(), which reads m_kept.size() cells. A non-empty m_kept means that m_p_image exists.
  if (m_kept.empty() || m_kept_clear != clear_color ||
      m_kept_page != context.p_glyphs->page().getSize() || cells.size() < m_kept.size() ||
      !std::equal(m_kept.begin(), m_kept.end(), cells.begin()))
    return 0;
  context.p_buffer->beforeDraw(true);  // paints every pixel: the clear is not needed
  context.p_window->draw(sf::Sprite(*m_p_image), sf::RenderStates(sf::BlendNone));
  context.p_counters->kept_image_copies++;
  return m_kept.size();
}

std::size_t KeptImage::toKeep(const std::vector<Cell>& cells, Color clear_color) const {
  if (!m_previous_on_clear || m_previous_clear != clear_color)
    return 0;
  const std::size_t shared = sharedPrefix(cells, m_previous);
  // Of 6144 cells, 5000 shared ones give 5000, but 1023 give 0.
  return shared >= MIN_KEPT_CELLS ? shared : 0;
}

// Expects the window to hold just the first `count` cells over the clear colour, since it copies
// the window as it is.
void KeptImage::keep(PaintContext& context, const std::vector<Cell>& cells, std::size_t count,
                     Color clear_color) {
  sf::RenderWindow& window = *context.p_window;
  if (m_p_image == nullptr)
    m_p_image = std::make_unique<sf::Texture>();
  if (m_p_image->getSize() != window.getSize() && !makeTexture(*m_p_image, window.getSize())) {
    // Without its picture the list must go too, or copy() would match it.
    m_kept.clear();
    return;
  }
  context.p_buffer->beforeDraw(false);
  m_p_image->update(window);
  m_kept.assign(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(count));
  m_kept_clear = clear_color;
  m_kept_page = context.p_glyphs->page().getSize();
}

void KeptImage::painted(const std::vector<Cell>& cells, bool on_clear, Color clear_color) {
  m_previous = cells;
  m_previous_on_clear = on_clear;
  m_previous_clear = clear_color;
}

}  // namespace qw
