// Draws one chrome image of the current skin as a nine-slice image into a
// frame: corners at their size, edges and middle stretched or tiled, pixels
// repeated rather than smoothed when scaled.
#pragma once

#include "core/skins/ResolvedChrome.h"

#include <cairomm/context.h>
#include <gtkmm/snapshot.h>

namespace vantorel {

class NineSlicePainter {
  public:
    static void paint(const Cairo::RefPtr<Cairo::Context>& cr, const ResolvedChromeAsset& asset,
                      double width, double height);
    // Appends the drawing to a widget snapshot at the origin.
    static void append(const Glib::RefPtr<Gtk::Snapshot>& snapshot,
                       const ResolvedChromeAsset& asset, double width, double height);
};

} // namespace vantorel
