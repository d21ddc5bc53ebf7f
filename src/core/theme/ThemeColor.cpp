// Theme colours resolved at draw time.
#include "core/theme/ThemeColor.h"

#include <algorithm>

namespace vantorel {

ThemeColor ThemeColor::member(Member read, double opacity) {
    ThemeColor c;
    c.read_ = read;
    c.opacity_ = opacity;
    return c;
}

RGBA ThemeColor::resolve() const {
    if (!read_)
        return fixed_;
    const RGBA c = read_();
    return c.withAlpha(std::clamp(c.alpha * opacity_, 0.0, 1.0));
}

} // namespace vantorel
