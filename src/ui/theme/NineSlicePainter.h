// Draws one chrome image of the current skin as a nine-slice image into a
// frame: corners at their size, edges and middle stretched or tiled, pixels
// repeated rather than smoothed when scaled.
#pragma once

#include "core/skins/ResolvedChrome.h"

#include <cairomm/context.h>
#include <gtkmm/snapshot.h>

#include <memory>

namespace vantorel {

class NineSlicePainter {
  public:
    static void paint(const Cairo::RefPtr<Cairo::Context>& cr, const ResolvedChromeAsset& asset,
                      double width, double height);
};

// The drawing of one widget's chrome at its origin, kept while its image and
// size hold.
// A container draws its chrome again each time anything inside it redraws:
// appending the same node spares painting the image again, and lets the
// toolkit see that the chrome did not change, so only the part that did is
// drawn anew.
class NineSliceNode {
  public:
    void append(const Glib::RefPtr<Gtk::Snapshot>& snapshot, const ResolvedChromeAsset& asset,
                double width, double height);
    void clear() { node_.reset(); }

  private:
    struct Unref {
        void operator()(GskRenderNode* node) const { gsk_render_node_unref(node); }
    };
    std::unique_ptr<GskRenderNode, Unref> node_;
    // What the node shows: the image is held so its address names it.
    std::shared_ptr<const ChromeImage> image_;
    EdgeInsets capInsets_;
    bool tiling_ = false;
    double width_ = 0, height_ = 0;
};

} // namespace vantorel
