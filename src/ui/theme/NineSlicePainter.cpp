// Nine-slice drawing with cairo: the one place chrome pixels become surfaces.
#include "ui/theme/NineSlicePainter.h"

#include "core/theme/NineSliceGeometry.h"

#include <cairomm/surface.h>
#include <gtk/gtk.h>

#include <cstring>
#include <map>
#include <memory>

namespace vantorel {

namespace {

// Decoded images live in the resolved skin; their surfaces are made once and
// forgotten when the skin lets go of the image.
struct CachedSurface {
    std::weak_ptr<const ChromeImage> image;
    Cairo::RefPtr<Cairo::ImageSurface> surface;
};

Cairo::RefPtr<Cairo::ImageSurface> convertedSurface(const ChromeImage& image) {
    auto surface =
        Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, image.width, image.height);
    surface->flush();
    const auto words = ChromeImage::premultiply(image.rgba);
    unsigned char* data = surface->get_data();
    const int stride = surface->get_stride();
    for (int y = 0; y < image.height; ++y)
        std::memcpy(data + static_cast<ptrdiff_t>(y) * stride,
                    words.data() + static_cast<size_t>(y) * image.width,
                    static_cast<size_t>(image.width) * 4);
    surface->mark_dirty();
    return surface;
}

// The decode already made cairo's pixels: a surface that draws straight
// from them costs nothing to make, so one is made per paint; it keeps the
// image alive for as long as anything (a recorded frame, say) holds it.
Cairo::RefPtr<Cairo::ImageSurface> wrappedSurface(const std::shared_ptr<const ChromeImage>& image) {
    // Only ever a source: cairo never writes to it.
    auto* data =
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image->premultiplied.data()));
    auto surface = Cairo::ImageSurface::create(data, Cairo::Surface::Format::ARGB32, image->width,
                                               image->height, image->width * 4);
    static cairo_user_data_key_t owner;
    cairo_surface_set_user_data(
        surface->cobj(), &owner, new std::shared_ptr<const ChromeImage>(image),
        [](void* held) { delete static_cast<std::shared_ptr<const ChromeImage>*>(held); });
    return surface;
}

bool hasPremultiplied(const ChromeImage& image) {
    return image.premultiplied.size() ==
               static_cast<size_t>(image.width) * static_cast<size_t>(image.height) &&
           cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, image.width) == image.width * 4;
}

// Images made without the drawing form (by hand, in tests) are converted
// once; the surfaces are forgotten when the skin lets go of the image.
Cairo::RefPtr<Cairo::ImageSurface> surfaceFor(const std::shared_ptr<const ChromeImage>& image) {
    if (hasPremultiplied(*image))
        return wrappedSurface(image);
    static std::map<const ChromeImage*, CachedSurface> cache;
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.image.expired() ? cache.erase(it) : std::next(it);
    auto& entry = cache[image.get()];
    if (!entry.surface || entry.image.lock() != image) {
        entry.image = image;
        entry.surface = convertedSurface(*image);
    }
    return entry.surface;
}

bool usable(const ChromeImage* image) {
    return image && image->width > 0 && image->height > 0 &&
           image->rgba.size() >= static_cast<size_t>(image->width) * image->height * 4;
}

} // namespace

void NineSlicePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr,
                             const ResolvedChromeAsset& asset, double width, double height) {
    if (!usable(asset.image.get()))
        return;
    const auto surface = surfaceFor(asset.image);
    const auto pieces = NineSliceGeometry::patches(asset.image->width, asset.image->height,
                                                   asset.capInsets, width, height, asset.tiling);
    for (const auto& p : pieces) {
        const bool repeats =
            p.tileWidth < p.destination.width || p.tileHeight < p.destination.height;
        // Each piece is its own small surface, so repeating or padding never
        // reaches into the neighbouring pieces of the image.
        auto piece = Cairo::Surface::create(surface, p.source.x, p.source.y, p.source.width,
                                            p.source.height);
        auto pattern = Cairo::SurfacePattern::create(piece);
        pattern->set_filter(Cairo::SurfacePattern::Filter::NEAREST);
        pattern->set_extend(repeats ? Cairo::Pattern::Extend::REPEAT : Cairo::Pattern::Extend::PAD);
        // Pattern space is the piece's pixels; user space the frame.
        Cairo::Matrix m = Cairo::identity_matrix();
        m.scale(p.source.width / p.tileWidth, p.source.height / p.tileHeight);
        m.translate(-p.destination.x, -p.destination.y);
        pattern->set_matrix(m);
        cr->save();
        cr->rectangle(p.destination.x, p.destination.y, p.destination.width, p.destination.height);
        cr->clip();
        cr->set_source(pattern);
        cr->paint();
        cr->restore();
    }
}

void NineSliceNode::append(const Glib::RefPtr<Gtk::Snapshot>& snapshot,
                           const ResolvedChromeAsset& asset, double width, double height) {
    if (width <= 0 || height <= 0 || !usable(asset.image.get())) {
        clear();
        return;
    }
    if (!node_ || image_ != asset.image || !(capInsets_ == asset.capInsets) ||
        tiling_ != asset.tiling || width_ != width || height_ != height) {
        const graphene_rect_t bounds =
            GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
        node_.reset(gsk_cairo_node_new(&bounds));
        cairo_t* cr = gsk_cairo_node_get_draw_context(node_.get());
        NineSlicePainter::paint(Cairo::make_refptr_for_instance(new Cairo::Context(cr, true)),
                                asset, width, height);
        image_ = asset.image;
        capInsets_ = asset.capInsets;
        tiling_ = asset.tiling;
        width_ = width;
        height_ = height;
    }
    gtk_snapshot_append_node(snapshot->gobj(), node_.get());
}

} // namespace vantorel
