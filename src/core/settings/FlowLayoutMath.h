// Places children left to right and wraps them into rows, each child at its
// own size; the permission chips are laid out this way.
#pragma once

#include <optional>
#include <vector>

namespace vantorel {

class FlowLayoutMath {
  public:
    struct Size {
        double width = 0;
        double height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Result {
        // Width is the available width (infinite when none was offered).
        Size total;
        std::vector<Point> positions;
    };

    // A child that does not fit starts a new row unless it is the first of
    // its row; one exactly fitting stays.
    static Result layout(const std::vector<Size>& children, std::optional<double> availableWidth,
                         double spacing);
};

} // namespace vantorel
