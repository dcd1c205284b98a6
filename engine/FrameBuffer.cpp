/*
 * Keeps the cells of a picture in a list and can render part of it as UTF-8 text. swap() exchanges
 * the list with the caller's without copying cells.
 */
#include <cmath>

#include <qw/FrameBuffer.h>
#include <qw/utility.h>

namespace qw {

void FrameBuffer::clear() {
  m_cells.clear();
}

bool FrameBuffer::isEmpty() const {
  return m_cells.empty();
}

const std::vector<Cell>& FrameBuffer::getCells() const {
  return m_cells;
}

void FrameBuffer::swap(std::vector<Cell>& other) {
  m_cells.swap(other);
}

std::string FrameBuffer::asText(int left, int top, int width, int height) const {
  if (width <= 0 || height <= 0)
    return std::string();
  std::vector<std::u32string> rows(static_cast<std::size_t>(height),
                                   std::u32string(static_cast<std::size_t>(width), U' '));
  // Cells go in list order, so the last one at a place wins; places no cell covers stay spaces.
  for (const Cell& cell : m_cells) {
    // Worked out in double, so a NaN or far-off position fails the range test before the cast to
    // an index.
    const double col = std::floor(static_cast<double>(cell.position.getX())) - left;
    const double row = std::floor(static_cast<double>(cell.position.getY())) - top;
    if (col >= 0 && col < width && row >= 0 && row < height)
      rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = cell.ch;
  }
  std::string text;
  for (int r = 0; r < height; r++) {
    if (r > 0)
      text += '\n';
    for (const char32_t code : rows[static_cast<std::size_t>(r)])
      text += encodeUtf8(code);
  }
  return text;
}

}  // namespace qw
