// The drag on the sidebar's right edge: the width follows the pointer from
// where the press began, within the sidebar's range, once the pointer has
// moved at least one point.
#pragma once

#include <optional>

namespace vantorel {

class SidebarResizeDrag {
  public:
    static constexpr double kMinimumDistance = 1;

    // The button went down with the sidebar at this width.
    void press(double startWidth);
    // The pointer moved by (dx, dy) from the press point, measured in a
    // space that does not move with the sidebar's edge (the window). Returns
    // the width to apply; nothing before the drag has begun or without a press.
    // Adding the translation to the start width, never to the current one,
    // keeps successive moves from compounding.
    std::optional<double> move(double dx, double dy);
    void release();

    bool isDragging() const { return dragging_; }

  private:
    std::optional<double> startWidth_;
    bool dragging_ = false;
};

} // namespace vantorel
