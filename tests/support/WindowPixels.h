// A window's pixels as the X server shows them, and the coloured shapes in
// them: what tests of the real executable read back from the screen.
#pragma once

#include "support/AppProcess.h"
#include "support/DesktopDriver.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vantorel::test {

struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data; // B, G, R, A

    int red(int x, int y) const { return data[index(x, y) + 2]; }
    int green(int x, int y) const { return data[index(x, y) + 1]; }
    int blue(int x, int y) const { return data[index(x, y)]; }
    // How far the pixel is from grey.
    int saturation(int x, int y) const {
        const int r = red(x, y), g = green(x, y), b = blue(x, y);
        return std::max({r, g, b}) - std::min({r, g, b});
    }

  private:
    size_t index(int x, int y) const { return (static_cast<size_t>(y) * width + x) * 4; }
};

// The window's pixels now; empty when it could not be read. `file` is a
// scratch path.
inline Pixels grab(const std::string& windowID, const std::string& file) {
    Pixels out;
    std::filesystem::remove(file);
    capture("import -window " + windowID + " " + shellWord(file) + " 2>/dev/null");
    GError* error = nullptr;
    GdkTexture* texture = gdk_texture_new_from_filename(file.c_str(), &error);
    if (!texture) {
        g_clear_error(&error);
        return out;
    }
    out.width = gdk_texture_get_width(texture);
    out.height = gdk_texture_get_height(texture);
    out.data.resize(static_cast<size_t>(out.width) * out.height * 4);
    gdk_texture_download(texture, out.data.data(), static_cast<size_t>(out.width) * 4);
    g_object_unref(texture);
    return out;
}

struct Box {
    int left = 0;
    int top = 0;
    int right = -1; // inclusive
    int bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int middleX() const { return (left + right) / 2; }
    int middleY() const { return (top + bottom) / 2; }
};

using PixelTest = std::function<bool(const Pixels&, int x, int y)>;

// The shapes of pixels that pass `test` inside `area`, each the bounding box
// of pixels no further than `gapX` across and `gapY` down from another of
// it (a word's letters with a gap of a few pixels), top to bottom, then left
// to right.
inline std::vector<Box> shapes(const Pixels& shot, Box area, const PixelTest& test, int gapX = 3,
                               int gapY = 1) {
    area.left = std::max(area.left, 0);
    area.top = std::max(area.top, 0);
    area.right = std::min(area.right < 0 ? shot.width - 1 : area.right, shot.width - 1);
    area.bottom = std::min(area.bottom < 0 ? shot.height - 1 : area.bottom, shot.height - 1);
    const int w = area.width(), h = area.height();
    if (w <= 0 || h <= 0)
        return {};
    std::vector<int> mark(static_cast<size_t>(w) * h, 0); // 0 no, 1 yes, 2 taken
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            mark[static_cast<size_t>(y) * w + x] = test(shot, area.left + x, area.top + y) ? 1 : 0;
    std::vector<Box> out;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (mark[static_cast<size_t>(y) * w + x] != 1)
                continue;
            Box box{x, y, x, y};
            stack.assign(1, {x, y});
            mark[static_cast<size_t>(y) * w + x] = 2;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                box.left = std::min(box.left, cx), box.right = std::max(box.right, cx);
                box.top = std::min(box.top, cy), box.bottom = std::max(box.bottom, cy);
                for (int ny = std::max(0, cy - gapY); ny <= std::min(h - 1, cy + gapY); ++ny)
                    for (int nx = std::max(0, cx - gapX); nx <= std::min(w - 1, cx + gapX); ++nx)
                        if (int& m = mark[static_cast<size_t>(ny) * w + nx]; m == 1) {
                            m = 2;
                            stack.push_back({nx, ny});
                        }
            }
            out.push_back({box.left + area.left, box.top + area.top, box.right + area.left,
                           box.bottom + area.top});
        }
    std::sort(out.begin(), out.end(), [](const Box& a, const Box& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return out;
}

} // namespace vantorel::test
