// A decoded chrome image: straight (not premultiplied) 8-bit RGBA pixels that
// the interface turns into textures; core decodes PNG only, without a toolkit.
#pragma once

#include "core/Result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct ChromeImage {
    int width = 0;
    int height = 0;
    // Rows top to bottom, width * 4 bytes each: red, green, blue, alpha.
    std::vector<uint8_t> rgba;
    // The file it came from, for messages; the pixels are the image.
    std::string sourcePath;

    friend bool operator==(const ChromeImage&, const ChromeImage&) = default;

    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // The dimensions a PNG declares in its header, read before any decoding so
    // an oversized image is refused cheaply. Absent when it is not a PNG.
    static std::optional<Size> pngSize(std::string_view bytes);

    // Decodes PNG bytes whose declared width and height are 1 to maxDimension.
    static Result<ChromeImage> decodePng(std::string_view bytes, uint32_t maxDimension);
};

} // namespace vantorel
