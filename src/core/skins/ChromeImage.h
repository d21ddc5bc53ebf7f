// A decoded chrome image: straight (not premultiplied) 8-bit RGBA pixels that
// the interface turns into textures. Decoding goes through gdk-pixbuf, a GLib
// image library without a toolkit, so every format its loaders read works.
#pragma once

#include "base/Result.h"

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
    // The same pixels as drawing wants them, premultiplied ARGB words in the
    // machine's byte order (width words a row): made with the decode, so a
    // large image costs the main thread no conversion at its first paint.
    std::vector<uint32_t> premultiplied;
    // The file it came from, for messages; the pixels are the image.
    std::string sourcePath;

    friend bool operator==(const ChromeImage&, const ChromeImage&) = default;

    struct Size {
        uint32_t width = 0;
        uint32_t height = 0;
    };
    // The dimensions the image declares in its header, read before any pixel
    // is decoded. Absent when no loader recognises the bytes.
    static std::optional<Size> declaredSize(std::string_view bytes);

    // Decodes an image whose declared width and height are 1 to maxDimension
    // and whose area is at most maxPixels. The header is checked before the
    // decoder allocates anything, so an image claiming more is refused
    // without being decoded.
    static Result<ChromeImage> decode(std::string_view bytes, uint32_t maxDimension,
                                      uint64_t maxPixels);
    // Straight RGBA bytes as premultiplied ARGB words in the machine's order.
    static std::vector<uint32_t> premultiply(const std::vector<uint8_t>& rgba);
};

} // namespace vantorel
