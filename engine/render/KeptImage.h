#pragma once

#include <SFML/Graphics.hpp>
#include <cstddef>
#include <memory>
#include <vector>

#include "render/PaintContext.h"

namespace qw {

// The image of a frame start shared with the frame before. Games paint the
// same background first every frame: when a frame shares at least
// MIN_KEPT_CELLS leading cells with the last one, those are painted and the
// back buffer is kept in a texture; a later frame starting with the kept
// cells gets the image copied over the whole window in one draw instead.
// Invariants: only on a back buffer holding nothing but the clear colour; the
// image is valid for the clear colour and the size of the font's page texture
// it was painted with (a grown page samples glyphs otherwise); it is copied
// texel for pixel, without blending, so the very pixels painting them gave.
class KeptImage {
 public:
  void reset();

  // Copies the image when `cells` start with the kept cells; returns how
  // many leading cells it painted (0: nothing drawn).
  std::size_t copy(PaintContext& context, const std::vector<Cell>& cells, Color clear_color);
  // How many leading cells of `cells` to paint and then keep(); 0 for none.
  std::size_t toKeep(const std::vector<Cell>& cells, Color clear_color) const;
  // Keeps the back buffer as the image of the first `count` cells.
  void keep(PaintContext& context, const std::vector<Cell>& cells, std::size_t count,
            Color clear_color);
  // The frame just painted (`on_clear`: on a back buffer holding only `clear_color`).
  void painted(const std::vector<Cell>& cells, bool on_clear, Color clear_color);

 private:
  std::vector<Cell> m_previous;
  bool m_previous_on_clear = false;
  Color m_previous_clear = BLACK;
  std::vector<Cell> m_kept;  // empty when no image is kept
  Color m_kept_clear = BLACK;
  sf::Vector2u m_kept_page;
  std::unique_ptr<sf::Texture> m_p_image;
};

}  // namespace qw
