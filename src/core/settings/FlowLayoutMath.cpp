// The flow layout's row breaking.
#include "core/settings/FlowLayoutMath.h"

#include <algorithm>
#include <limits>

namespace vantorel {

FlowLayoutMath::Result FlowLayoutMath::layout(const std::vector<Size>& children,
                                              std::optional<double> availableWidth,
                                              double spacing) {
    const double width = availableWidth.value_or(std::numeric_limits<double>::infinity());
    Result result;
    double x = 0, y = 0, rowHeight = 0;
    for (const auto& child : children) {
        // Wraps only when the row already holds a child, so an overwide first child stays at x=0.
        // Width 100, spacing 10, widths 40, 40, 40: x runs 0, then 50, then 100+40>100 wraps.
        if (x + child.width > width && x > 0) {
            x = 0;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        result.positions.push_back({x, y});
        rowHeight = std::max(rowHeight, child.height);
        x += child.width + spacing;
    }
    // The height covers the last row; no children give height 0.
    result.total = {width, y + rowHeight};
    return result;
}

} // namespace vantorel
