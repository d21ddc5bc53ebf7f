// MCP status dots.
#include "ui/mcp/MCPStatusDot.h"

#include "core/skins/SkinManager.h"

#include <cmath>

namespace vantorel {

// The content size starts at the bare diameter. set() widens it when a glow is added.
MCPStatusDot::MCPStatusDot(int diameter, int glowRadius)
    : diameter_(diameter), glowRadius_(glowRadius) {
    set_valign(Gtk::Align::CENTER);
    set_content_width(diameter_);
    set_content_height(diameter_);
    set_draw_func(sigc::mem_fun(*this, &MCPStatusDot::draw));
    // The connection goes with the dot.
    SkinManager::shared().signalChanged().connect(sigc::mem_fun(*this, &MCPStatusDot::queue_draw));
}

void MCPStatusDot::set(const ThemeColor& fill, const std::optional<ThemeColor>& glow) {
    fill_ = fill;
    glow_ = glow;
    // For diameter 6 and glow radius 2, the size is 10 with a glow and 6 without. A resize is
    // asked for only when the size changes.
    const int size = diameter_ + (glow_ ? 2 * glowRadius_ : 0);
    if (get_content_width() != size) {
        set_content_width(size);
        set_content_height(size);
    }
    queue_draw();
}

void MCPStatusDot::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const double cx = width / 2.0, cy = height / 2.0, r = diameter_ / 2.0;
    if (glow_) {
        const RGBA halo = glow_->resolve();
        // Discs are filled from the outermost inward, each at alpha/(radius+1), so they stack.
        // With radius 2, the outer ring gets one layer at a third of the alpha and the inner ring
        // two. The core then covers the middle.
        for (int i = glowRadius_; i > 0; --i) {
            cr->set_source_rgba(halo.red, halo.green, halo.blue, halo.alpha / (glowRadius_ + 1));
            cr->arc(cx, cy, r + i, 0, 2 * M_PI);
            cr->fill();
        }
    }
    const RGBA inside = fill_.resolve();
    cr->set_source_rgba(inside.red, inside.green, inside.blue, inside.alpha);
    cr->arc(cx, cy, r, 0, 2 * M_PI);
    cr->fill();
}

} // namespace vantorel
