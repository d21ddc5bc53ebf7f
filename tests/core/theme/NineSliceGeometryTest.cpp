// Nine-slice layout: where each piece of a chrome image lands, with and
// without tiling, and how insets shrink in frames too small for them.
#include "core/theme/NineSliceGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vantorel;

namespace {

NineSlicePatch patch(SliceRect src, SliceRect dst, double tileW, double tileH) {
    return {src, dst, tileW, tileH};
}

} // namespace

TEST(NineSliceGeometry, ZeroInsetsDrawTheWholeImageOnce) {
    for (bool tiling : {false, true}) {
        const auto pieces = NineSliceGeometry::patches(8, 4, {}, 100, 30, tiling);
        ASSERT_EQ(pieces.size(), 1u) << tiling;
        EXPECT_EQ(pieces[0].source, (SliceRect{0, 0, 8, 4}));
        EXPECT_EQ(pieces[0].destination, (SliceRect{0, 0, 100, 30}));
        // Stretching fills the frame with one tile; tiling repeats the image.
        EXPECT_EQ(pieces[0].tileWidth, tiling ? 8 : 100);
        EXPECT_EQ(pieces[0].tileHeight, tiling ? 4 : 30);
    }
}

TEST(NineSliceGeometry, CornersKeepTheirSizeAndBandsScaleAlongTheirEdge) {
    // Asymmetric insets: top 2, leading 3, bottom 4, trailing 5 on a 20x10 image.
    const EdgeInsets insets{2, 3, 4, 5};
    const auto stretched = NineSliceGeometry::patches(20, 10, insets, 100, 50, false);
    const std::vector<NineSlicePatch> expected{
        patch({0, 0, 3, 2}, {0, 0, 3, 2}, 3, 2),      patch({3, 0, 12, 2}, {3, 0, 92, 2}, 92, 2),
        patch({15, 0, 5, 2}, {95, 0, 5, 2}, 5, 2),    patch({0, 2, 3, 4}, {0, 2, 3, 44}, 3, 44),
        patch({3, 2, 12, 4}, {3, 2, 92, 44}, 92, 44), patch({15, 2, 5, 4}, {95, 2, 5, 44}, 5, 44),
        patch({0, 6, 3, 4}, {0, 46, 3, 4}, 3, 4),     patch({3, 6, 12, 4}, {3, 46, 92, 4}, 92, 4),
        patch({15, 6, 5, 4}, {95, 46, 5, 4}, 5, 4),
    };
    EXPECT_EQ(stretched, expected);

    // Tiled: edge bands repeat along their edge only, the middle both ways,
    // the corners stay single.
    const auto tiled = NineSliceGeometry::patches(20, 10, insets, 100, 50, true);
    ASSERT_EQ(tiled.size(), 9u);
    const std::vector<std::pair<double, double>> tiles{{3, 2}, {12, 2}, {5, 2},  {3, 4}, {12, 4},
                                                       {5, 4}, {3, 4},  {12, 4}, {5, 4}};
    for (size_t i = 0; i < tiled.size(); ++i) {
        EXPECT_EQ(tiled[i].destination, expected[i].destination) << i;
        EXPECT_EQ(std::make_pair(tiled[i].tileWidth, tiled[i].tileHeight), tiles[i]) << i;
    }
}

TEST(NineSliceGeometry, InsetsShrinkTogetherWhenTheFrameIsTooSmall) {
    struct Case {
        EdgeInsets insets;
        double width, height;
        EdgeInsets fitted;
    };
    const Case cases[] = {
        {{10, 10, 10, 10}, 100, 100, {10, 10, 10, 10}}, // fits: unchanged
        {{10, 10, 10, 10}, 12, 100, {6, 6, 6, 6}},      // too narrow: one factor for all
        {{10, 10, 10, 10}, 100, 5, {2.5, 2.5, 2.5, 2.5}},
        {{10, 10, 10, 10}, 20, 20, {10, 10, 10, 10}}, // exactly fits
        {{4, 0, 0, 0}, 50, 2, {2, 0, 0, 0}},
        {{-3, 5, std::numeric_limits<double>::infinity(), 2},
         3.5,
         100,
         {0, 2.5, 0, 1}}, // negative, infinite: none
        {{10, 10, 10, 10}, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const auto f = NineSliceGeometry::fittedInsets(c.insets, c.width, c.height);
        EXPECT_DOUBLE_EQ(f.top, c.fitted.top) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(f.leading, c.fitted.leading) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(f.bottom, c.fitted.bottom) << c.width << "x" << c.height;
        EXPECT_DOUBLE_EQ(f.trailing, c.fitted.trailing) << c.width << "x" << c.height;
    }
}

TEST(NineSliceGeometry, FrameSmallerThanInsetsDropsTheEmptyMiddle) {
    // 30x30 image with 10-point corners in a 12x40 frame: corners become 6x6,
    // no middle column is left, so only six pieces are drawn.
    const auto pieces = NineSliceGeometry::patches(30, 30, {10, 10, 10, 10}, 12, 40, true);
    ASSERT_EQ(pieces.size(), 6u);
    EXPECT_EQ(pieces[0], patch({0, 0, 10, 10}, {0, 0, 6, 6}, 6, 6));
    EXPECT_EQ(pieces[2], patch({0, 10, 10, 10}, {0, 6, 6, 28}, 6, 10));
    EXPECT_EQ(pieces[5], patch({20, 20, 10, 10}, {6, 34, 6, 6}, 6, 6));
}

TEST(NineSliceGeometry, DegenerateInputsDrawNothingOrStayInsideTheImage) {
    EXPECT_TRUE(NineSliceGeometry::patches(0, 10, {}, 10, 10, false).empty());
    EXPECT_TRUE(NineSliceGeometry::patches(10, 10, {}, 0, 10, false).empty());
    EXPECT_TRUE(NineSliceGeometry::patches(10, 10, {}, 10, -4, false).empty());
    // Insets wider than the image are kept inside it: no piece reads past it.
    for (const auto& p : NineSliceGeometry::patches(10, 10, {8, 8, 8, 8}, 40, 40, false)) {
        EXPECT_GE(p.source.x, 0);
        EXPECT_LE(p.source.x + p.source.width, 10);
        EXPECT_LE(p.source.y + p.source.height, 10);
    }
}
