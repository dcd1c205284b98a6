/*
 * Cuts a box out of others, rebuilding their list in a second vector.
 */
#include "render/PixelBox.h"

namespace qw {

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
    // The sides take only the shared rows, so they never overlap the bands: 0-10 cut by 4-6 gives
    // 4-6.
    const float y0 = std::max(p.y0, cut.y0);
    const float y1 = std::min(p.y1, cut.y1);
    if (cut.x0 > p.x0)
      out.push_back({p.x0, y0, cut.x0, y1});
    if (cut.x1 < p.x1)
      out.push_back({cut.x1, y0, p.x1, y1});
  }
  // `out` now holds the old pieces, not the result.
  pieces.swap(out);
}

}  // namespace qw
