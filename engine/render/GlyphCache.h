#pragma once

#include <SFML/Graphics.hpp>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/CellGeometry.h"
#include "render/CellGrid.h"
#include "render/PixelBox.h"

namespace qw {

class TileAtlas;

// One character's glyph quad, its cell glyph (cellGlyph: the quad of a
// one-character bold text of SFML 2.5), with its origin at the text position
// (pen at x 0, baseline at y = character size), and its texture rectangle in
// page pixels. Whitespace has no quad.
struct GlyphQuad {
  bool visible = false;
  float left = 0, top = 0, right = 0, bottom = 0;
  float u1 = 0, v1 = 0, u2 = 0, v2 = 0;
  // Everything a cell with this glyph may paint (its rectangle and quad),
  // relative to the cell's pixel origin, and whether the quad fits a tile's
  // slot in the atlas.
  PixelBox reach = {0, 0, 0, 0};
  bool fits_slot = true;
};

// The glyph quads of one font at the cells' character size, by code point,
// and what the ink probe found out about each.
// Invariants:
// - size and style never change, so a quad, once loaded, stays right: its
//   texture rectangle stays valid when the font's page texture grows (which
//   loading a new glyph may do: take the page after loading);
// - the probe draws a glyph white on black the literal way, at whole pixels:
//   its lit pixels are where it inks (the filtered texture spreads ink past
//   the glyph's bounds), relative to the cell's pixel origin; it also draws
//   the white-on-black tile of it into the atlas and compares the two: a
//   character whose tile does not look as its glyph drawn in the window is
//   batched (none is since tiles are drawn in the atlas's staging texture,
//   see TileAtlas; drawn in place in a tall atlas, some were).
class GlyphCache {
 public:
  // Forgets every glyph and probe result.
  void attach(const sf::Font* p_font, const CellGeometry& geometry);
  void release();

  const GlyphQuad& quad(char32_t code) { return entry(code).quad; }
  // What the cell grid needs of a glyph: its reach, and, when it may tile,
  // whether its tile looks as it does (probed, see staysInCell()) and the
  // slots its ink covers.
  GlyphReach reach(char32_t code, TileAtlas& atlas);
  const sf::Texture& page() const { return m_p_font->getTexture(m_geometry.glyphSize()); }

  // Whether the glyph's ink, at whole pixels, lies inside the cell's
  // background rectangle: then nothing but the cell's own rectangle and glyph
  // decides the look of those pixels. Probes the glyph on first use (the
  // atlas must be prepared).
  bool staysInCell(char32_t code, TileAtlas& atlas) {
    Entry& e = entry(code);
    return e.stays_in_cell >= 0 ? e.stays_in_cell == 1 : probe(code, e, atlas);
  }
  // After staysInCell(): the glyph's lit pixels, relative to the cell's
  // pixel origin, and whether its tiles look other than it does in the window.
  const PixelBox& inkBox(char32_t code) { return entry(code).ink; }
  bool tileDiffers(char32_t code) { return entry(code).tile_differs; }
  // After staysInCell(): the glyph's coverage (texel alpha as the driver
  // samples it) at each pixel of inkBox(), in rows of its width; empty when
  // unknown. Read from the probe's drawing, white on black: each channel is
  // then the coverage wherever InkBlend::probe() passes. Not from the page's
  // texels: a cell glyph's quad stretches its texture (a texel wider and
  // taller than the quad), so the driver filters between texels.
  const std::vector<std::uint8_t>& inkAlpha(char32_t code) { return entry(code).ink_alpha; }

 private:
  struct Entry {
    GlyphQuad quad;
    signed char stays_in_cell = -1;  // 1 yes, 0 no, -1 not probed yet
    PixelBox ink = {0, 0, 0, 0};
    bool tile_differs = false;
    std::vector<std::uint8_t> ink_alpha;
  };
  Entry& entry(char32_t code) {
    if (code < m_low.size() && m_low[code] != nullptr)
      return *m_low[code];
    const auto found = m_entries.find(code);
    return found != m_entries.end() ? found->second : load(code);
  }
  Entry& load(char32_t code);
  bool probe(char32_t code, Entry& e, TileAtlas& atlas);

  const sf::Font* m_p_font = nullptr;
  CellGeometry m_geometry;
  // Entries stay where they are as the map grows; the first code points are
  // found without a look-up.
  std::unordered_map<char32_t, Entry> m_entries;
  std::array<Entry*, 256> m_low{};
  std::unique_ptr<sf::RenderTexture> m_p_probe;
  std::unique_ptr<sf::Text> m_p_text;
};

}  // namespace qw
