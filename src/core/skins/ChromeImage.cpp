// Header inspection and decoding of chrome images through gdk-pixbuf.
#include "core/skins/ChromeImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vantorel {

namespace {

// Bytes handed to the loader at a time: headers arrive in the first piece,
// so a refused size stops the decoder before it reads the pixel data.
constexpr size_t kFeedBytes = 4096;

struct LoaderDeleter {
    void operator()(GdkPixbufLoader* loader) const {
        // Closing an abandoned loader reports an error we do not need; closing
        // twice is harmless.
        gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
};
using LoaderPtr = std::unique_ptr<GdkPixbufLoader, LoaderDeleter>;

struct SizeCheck {
    uint32_t maxDimension = 0;
    uint64_t maxPixels = 0;
    // Only the header is wanted: stop once the size is known.
    bool headerOnly = false;
    std::optional<ChromeImage::Size> declared;
    bool refused = false;
};

void onSizePrepared(GdkPixbufLoader* loader, int width, int height, gpointer data) {
    auto* check = static_cast<SizeCheck*>(data);
    check->declared = ChromeImage::Size{static_cast<uint32_t>(std::max(width, 0)),
                                        static_cast<uint32_t>(std::max(height, 0))};
    const auto w = check->declared->width, h = check->declared->height;
    check->refused = w == 0 || h == 0 || w > check->maxDimension || h > check->maxDimension ||
                     uint64_t{w} * h > check->maxPixels;
    // A size of zero makes every loader give up before allocating pixels.
    if (check->refused || check->headerOnly)
        gdk_pixbuf_loader_set_size(loader, 0, 0);
}

// Feeds the bytes until the loader stops or everything is written, then
// closes the loader (small images are only recognised on closing). Returns
// whether the loader took every byte and finished.
bool feed(GdkPixbufLoader* loader, std::string_view bytes, const SizeCheck& check,
          std::string& failure) {
    size_t offset = 0;
    while (offset < bytes.size()) {
        const size_t n = std::min(kFeedBytes, bytes.size() - offset);
        const auto* p = reinterpret_cast<const guchar*>(bytes.data() + offset);
        if (!gdk_pixbuf_loader_write(loader, p, n, nullptr) || check.refused ||
            (check.headerOnly && check.declared))
            return false;
        offset += n;
    }
    GError* error = nullptr;
    if (gdk_pixbuf_loader_close(loader, &error))
        return true;
    failure = error && error->message ? error->message : "unknown error";
    g_clear_error(&error);
    return false;
}

LoaderPtr makeLoader(SizeCheck& check) {
    LoaderPtr loader(gdk_pixbuf_loader_new());
    g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(onSizePrepared), &check);
    return loader;
}

} // namespace

std::optional<ChromeImage::Size> ChromeImage::declaredSize(std::string_view bytes) {
    SizeCheck check;
    check.maxDimension = UINT32_MAX;
    check.maxPixels = UINT64_MAX;
    check.headerOnly = true;
    auto loader = makeLoader(check);
    std::string failure;
    feed(loader.get(), bytes, check, failure);
    return check.declared;
}

Result<ChromeImage> ChromeImage::decode(std::string_view bytes, uint32_t maxDimension,
                                        uint64_t maxPixels) {
    SizeCheck check;
    check.maxDimension = maxDimension;
    check.maxPixels = maxPixels;
    auto loader = makeLoader(check);
    std::string failure;
    const bool finished = feed(loader.get(), bytes, check, failure);
    if (check.refused)
        return makeError("image of " + std::to_string(check.declared->width) + " by " +
                         std::to_string(check.declared->height) + " pixels exceeds the limits");
    if (!finished)
        return makeError(check.declared ? "undecodable image: " + failure : "not an image");
    GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
    if (!pixbuf || !check.declared)
        return makeError("not an image");
    const int width = gdk_pixbuf_get_width(pixbuf);
    const int height = gdk_pixbuf_get_height(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
        gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || (channels != 3 && channels != 4) ||
        static_cast<uint32_t>(width) != check.declared->width ||
        static_cast<uint32_t>(height) != check.declared->height)
        return makeError("unexpected decoding result");

    ChromeImage image;
    image.width = width;
    image.height = height;
    image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    uint8_t* out = image.rgba.data();
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const guchar* row = data + static_cast<size_t>(y) * stride;
        if (channels == 4) {
            // Already straight RGBA, row for row.
            std::memcpy(out, row, rowBytes);
            out += rowBytes;
            continue;
        }
        for (int x = 0; x < width; ++x, row += channels) {
            *out++ = row[0];
            *out++ = row[1];
            *out++ = row[2];
            *out++ = channels == 4 ? row[3] : 255;
        }
    }
    image.premultiplied = premultiply(image.rgba);
    return image;
}

std::vector<uint32_t> ChromeImage::premultiply(const std::vector<uint8_t>& rgba) {
    std::vector<uint32_t> words(rgba.size() / 4);
    const uint8_t* px = rgba.data();
    for (uint32_t& word : words) {
        const uint32_t a = px[3];
        const uint32_t r = (px[0] * a + 127) / 255;
        const uint32_t g = (px[1] * a + 127) / 255;
        const uint32_t b = (px[2] * a + 127) / 255;
        word = (a << 24) | (r << 16) | (g << 8) | b;
        px += 4;
    }
    return words;
}

} // namespace vantorel
