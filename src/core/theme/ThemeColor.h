// A colour a themed element reads each time it draws: a fixed value, or a
// theme member (such as VR::purple) at an opacity, so it follows the skin.
#pragma once

#include "core/Color.h"

namespace vantorel {

class ThemeColor {
  public:
    using Member = RGBA (*)();

    // Fully transparent.
    ThemeColor() = default;
    // Implicit, so fixed colours read naturally at call sites.
    ThemeColor(const RGBA& fixed) : fixed_(fixed) {}
    // The member's colour with its opacity multiplied by `opacity`.
    static ThemeColor member(Member read, double opacity = 1);

    RGBA resolve() const;

  private:
    RGBA fixed_{0, 0, 0, 0};
    Member read_ = nullptr;
    double opacity_ = 1;
};

} // namespace vantorel
