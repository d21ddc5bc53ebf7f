// Theme colours resolved at draw time.
#include "core/theme/ThemeColor.h"

#include <algorithm>

namespace vantorel {

// Setting alpha_ to a value of zero or more makes replacesAlpha true. resolve then uses this alpha
// in place of the member's own, and the opacity stays at 1.
ThemeColor ThemeColor::member(Member read, double opacity) {
    ThemeColor c;
    c.read_ = read;
    c.opacity_ = opacity;
    return c;
}

ThemeColor ThemeColor::memberAtAlpha(Member read, double alpha) {
    ThemeColor c = member(read);
    c.alpha_ = alpha;
    return c;
}

RGBA ThemeColor::resolve() const {
    if (!read_)
        return fixed_;
    const RGBA c = read_();
    // Example: a member alpha of 0.8 at opacity 0.5 gives 0.4. With memberAtAlpha(…, 0.6) it gives
    // 0.6. Opacity 1.5 on alpha 0.8 gives 1.2, which is clamped to 1.
    const double alpha = replacesAlpha() ? alpha_ : c.alpha;
    return c.withAlpha(std::clamp(alpha * opacity_, 0.0, 1.0));
}

// A fixed colour has no opacity applied at resolve, so its alpha is scaled now. A member colour
// only multiplies its opacity, and the clamp waits for resolve.
ThemeColor ThemeColor::scaled(double factor) const {
    if (!read_)
        return fixed_.withAlpha(std::clamp(fixed_.alpha * factor, 0.0, 1.0));
    ThemeColor c = *this;
    c.opacity_ *= factor;
    return c;
}

} // namespace vantorel
