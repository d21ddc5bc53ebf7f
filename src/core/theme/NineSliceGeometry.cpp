// Nine-slice layout arithmetic, kept apart from drawing so it is testable.
#include "core/theme/NineSliceGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vantorel {

namespace {

// NaN, infinities, zero and negatives all become 0.
double nonNegative(double v) {
    return std::isfinite(v) && v > 0 ? v : 0;
}

// The common factor (at most 1) that makes each pair of opposite insets fit.
double fitFactor(const EdgeInsets& insets, double width, double height) {
    // Never above 1, so insets are shrunk to fit and never grown: leading 30 and trailing 30
    // across a width of 40 give 40 / 60, about 0.67, and the tighter of the two directions wins.
    double factor = 1;
    const double across = insets.leading + insets.trailing;
    const double down = insets.top + insets.bottom;
    if (across > width)
        factor = std::min(factor, across > 0 ? width / across : 1);
    if (down > height)
        factor = std::min(factor, down > 0 ? height / down : 1);
    return std::max(factor, 0.0);
}

EdgeInsets scaled(const EdgeInsets& i, double f) {
    return {i.top * f, i.leading * f, i.bottom * f, i.trailing * f};
}

EdgeInsets sanitised(const EdgeInsets& i) {
    return {nonNegative(i.top), nonNegative(i.leading), nonNegative(i.bottom),
            nonNegative(i.trailing)};
}

} // namespace

EdgeInsets NineSliceGeometry::fittedInsets(const EdgeInsets& insets, double width, double height) {
    const EdgeInsets clean = sanitised(insets);
    // Sanitising comes first so negative or NaN insets cannot skew the fit factor.
    return scaled(clean, fitFactor(clean, nonNegative(width), nonNegative(height)));
}

std::vector<NineSlicePatch> NineSliceGeometry::patches(double imageWidth, double imageHeight,
                                                       const EdgeInsets& capInsets,
                                                       double frameWidth, double frameHeight,
                                                       bool tiling) {
    std::vector<NineSlicePatch> out;
    imageWidth = nonNegative(imageWidth);
    imageHeight = nonNegative(imageHeight);
    frameWidth = nonNegative(frameWidth);
    frameHeight = nonNegative(frameHeight);
    // An empty image or frame yields no patches.
    if (imageWidth == 0 || imageHeight == 0 || frameWidth == 0 || frameHeight == 0)
        return out;

    const EdgeInsets src = fittedInsets(capInsets, imageWidth, imageHeight);
    // The destination keeps the source's cap sizes and is shrunk only when the frame is too small
    // for them; caps are never scaled up to the frame.
    const EdgeInsets dst = fittedInsets(src, frameWidth, frameHeight);

    // Origins and widths of the left cap, middle band and right cap; the rows and the destination
    // arrays follow the same pattern.
    const std::array<double, 3> sx{0, src.leading, imageWidth - src.trailing};
    const std::array<double, 3> sw{src.leading, imageWidth - src.leading - src.trailing,
                                   src.trailing};
    const std::array<double, 3> sy{0, src.top, imageHeight - src.bottom};
    const std::array<double, 3> sh{src.top, imageHeight - src.top - src.bottom, src.bottom};
    const std::array<double, 3> dx{0, dst.leading, frameWidth - dst.trailing};
    const std::array<double, 3> dw{dst.leading, frameWidth - dst.leading - dst.trailing,
                                   dst.trailing};
    const std::array<double, 3> dy{0, dst.top, frameHeight - dst.bottom};
    const std::array<double, 3> dh{dst.top, frameHeight - dst.top - dst.bottom, dst.bottom};

    for (size_t row = 0; row < 3; ++row) {
        for (size_t col = 0; col < 3; ++col) {
            // Empty slices are skipped: a 30x30 image with caps of 10 in a 100x20 frame leaves the
            // middle row 0 high, so six patches come out.
            if (sw[col] <= 0 || sh[row] <= 0 || dw[col] <= 0 || dh[row] <= 0)
                continue;
            NineSlicePatch p;
            p.source = {sx[col], sy[row], sw[col], sh[row]};
            p.destination = {dx[col], dy[row], dw[col], dh[row]};
            // A band repeats along its own edge at its natural size and is
            // scaled across it only as far as the (possibly shrunk) inset says.
            p.tileWidth = tiling && col == 1 ? sw[col] : dw[col];
            p.tileHeight = tiling && row == 1 ? sh[row] : dh[row];
            // Patches come out row by row, top-left first.
            out.push_back(p);
        }
    }
    return out;
}

} // namespace vantorel
