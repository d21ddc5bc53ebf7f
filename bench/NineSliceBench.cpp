// Measures drawing one chrome image as a nine-slice background with cairo:
// a window-sized and a card-sized frame, stretched and tiled, as every
// themed element does on each redraw.
#include "ui/theme/NineSlicePainter.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kImageSize = 64;
constexpr double kInset = 12;
constexpr int kRounds = 200;

// The pixels are filled with i * 37 cut to a byte, so neighbouring bytes differ. The four 12-pixel
// insets leave a 40 × 40 centre to stretch or tile.
vantorel::ResolvedChromeAsset chrome(bool tiling) {
    auto image = std::make_shared<vantorel::ChromeImage>();
    image->width = image->height = kImageSize;
    image->rgba.resize(static_cast<size_t>(kImageSize) * kImageSize * 4);
    for (size_t i = 0; i < image->rgba.size(); ++i)
        image->rgba[i] = static_cast<uint8_t>(i * 37);
    return {image, {kInset, kInset, kInset, kInset}, 0, std::nullopt, tiling};
}

double millisecondsPerPaint(const vantorel::ResolvedChromeAsset& asset, int width, int height) {
    auto surface = Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    // This first paint lies outside the timed span.
    vantorel::NineSlicePainter::paint(cr, asset, width, height); // surface cache warm-up
    const auto start = Clock::now();
    for (int i = 0; i < kRounds; ++i)
        vantorel::NineSlicePainter::paint(cr, asset, width, height);
    // The flush comes before the clock is read, so drawing cairo has not yet finished on the
    // surface counts toward the time.
    surface->flush();
    // The total is divided by kRounds to give the mean time of one paint.
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kRounds;
}

} // namespace

int main() {
    for (bool tiling : {false, true}) {
        const auto asset = chrome(tiling);
        for (auto [w, h] : {std::pair{1180, 720}, std::pair{240, 80}})
            std::printf("%s %4dx%-4d %.3f ms per paint\n", tiling ? "tiled    " : "stretched", w, h,
                        millisecondsPerPaint(asset, w, h));
    }
    return 0;
}
