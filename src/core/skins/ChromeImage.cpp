// PNG header inspection and decoding through cairo's PNG reader.
#include "core/skins/ChromeImage.h"

#include <cairo.h>

#include <cstring>
#include <memory>

namespace vantorel {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Signature, then the first chunk, which must be IHDR: length 13, type,
// width and height as big-endian 32-bit numbers.
constexpr size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

struct ByteReader {
    std::string_view bytes;
    size_t offset = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<ByteReader*>(closure);
    if (reader->bytes.size() - reader->offset < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->offset, length);
    reader->offset += length;
    return CAIRO_STATUS_SUCCESS;
}

uint8_t unpremultiply(uint32_t channel, uint32_t alpha) {
    if (alpha == 0)
        return 0;
    const uint32_t v = (channel * 255 + alpha / 2) / alpha;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

} // namespace

std::optional<ChromeImage::Size> ChromeImage::pngSize(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, kPngSignature, sizeof kPngSignature) != 0)
        return std::nullopt;
    if (bigEndian32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    return Size{bigEndian32(p + 16), bigEndian32(p + 20)};
}

Result<ChromeImage> ChromeImage::decodePng(std::string_view bytes, uint32_t maxDimension) {
    const auto size = pngSize(bytes);
    if (!size)
        return makeError("not a PNG image");
    if (size->width == 0 || size->height == 0 || size->width > maxDimension ||
        size->height > maxDimension)
        return makeError("image of " + std::to_string(size->width) + " by " +
                         std::to_string(size->height) + " pixels exceeds " +
                         std::to_string(maxDimension));

    ByteReader reader{bytes};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create_from_png_stream(readBytes, &reader), cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return makeError(std::string("undecodable PNG: ") +
                         cairo_status_to_string(cairo_surface_status(surface.get())));
    cairo_surface_flush(surface.get());
    const cairo_format_t format = cairo_image_surface_get_format(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        static_cast<uint32_t>(width) != size->width ||
        static_cast<uint32_t>(height) != size->height)
        return makeError("unexpected PNG decoding result");

    ChromeImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    uint8_t* out = image.rgba.data();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = row[x];
            const uint32_t alpha = format == CAIRO_FORMAT_ARGB32 ? pixel >> 24 : 255;
            *out++ = unpremultiply((pixel >> 16) & 0xff, alpha);
            *out++ = unpremultiply((pixel >> 8) & 0xff, alpha);
            *out++ = unpremultiply(pixel & 0xff, alpha);
            *out++ = static_cast<uint8_t>(alpha);
        }
    }
    return image;
}

} // namespace vantorel
