// Where each of the nine pieces of a chrome image goes when the image is
// drawn resized into a frame: corners keep their size, edge bands scale along
// their edge, the middle both ways.
#pragma once

#include "core/skins/ResolvedChrome.h"

#include <vector>

namespace vantorel {

struct SliceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    friend bool operator==(const SliceRect&, const SliceRect&) = default;
};

// One piece: the image area `source` fills `destination`. A stretched piece
// has one tile as large as its destination; a tiled one repeats tiles of
// `tileWidth` by `tileHeight` from the destination's top-left corner.
struct NineSlicePatch {
    SliceRect source;
    SliceRect destination;
    double tileWidth = 0;
    double tileHeight = 0;
    friend bool operator==(const NineSlicePatch&, const NineSlicePatch&) = default;
};

class NineSliceGeometry {
  public:
    // The insets as drawn into a frame of the given size. When two opposite
    // insets do not fit, every inset shrinks by the same factor (as CSS border
    // images do), so corners keep their proportions.
    static EdgeInsets fittedInsets(const EdgeInsets& insets, double width, double height);

    // The pieces with a non-empty source and destination, row by row from the
    // top-left. Insets are in image pixels; they are first kept inside the
    // image. Only the edge bands and the middle tile; corners never do.
    static std::vector<NineSlicePatch> patches(double imageWidth, double imageHeight,
                                               const EdgeInsets& capInsets, double frameWidth,
                                               double frameHeight, bool tiling);
};

} // namespace vantorel
