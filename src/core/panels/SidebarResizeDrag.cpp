// Sidebar edge drag.
#include "core/panels/SidebarResizeDrag.h"

#include "core/shell/ShellLayout.h"

#include <cmath>

namespace vantorel {

// Clamps the start width once here so every later move adds to an in-range base; clearing
// dragging_ makes each new press pass the one-point threshold again.
void SidebarResizeDrag::press(double startWidth) {
    startWidth_ = ShellLayout::clampSidebarWidth(startWidth);
    dragging_ = false;
}

std::optional<double> SidebarResizeDrag::move(double dx, double dy) {
    if (!startWidth_ || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The threshold applies only before the drag begins. Example: start 250, (0.6, 0.6) gives a
    // distance of about 0.85, so nothing; (30, 0) then gives clamp(280).
    if (!dragging_ && std::hypot(dx, dy) < kMinimumDistance)
        return std::nullopt;
    dragging_ = true;
    return ShellLayout::clampSidebarWidth(*startWidth_ + dx);
}

// Without a start width, moves return nothing until the next press.
void SidebarResizeDrag::release() {
    startWidth_.reset();
    dragging_ = false;
}

} // namespace vantorel
