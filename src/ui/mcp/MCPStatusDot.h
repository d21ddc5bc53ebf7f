// The status dot of the MCP views: a filled circle with an optional soft
// glow. It is drawn rather than styled, reads its colours each time it draws
// (so it follows skin switches), and takes a new status in place.
#pragma once

#include "core/theme/ThemeColor.h"

#include <gtkmm/drawingarea.h>

#include <optional>

namespace vantorel {

class MCPStatusDot : public Gtk::DrawingArea {
  public:
    // `glowRadius`: how far the glow reaches beyond the circle when it has one.
    MCPStatusDot(int diameter, int glowRadius);

    void set(const ThemeColor& fill, const std::optional<ThemeColor>& glow);

  private:
    void draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);

    int diameter_;
    int glowRadius_;
    ThemeColor fill_;
    std::optional<ThemeColor> glow_;
};

} // namespace vantorel
