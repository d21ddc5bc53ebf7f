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
    // A member at full opacity, implicit too: ThemeColor c = &VR::teal.
    ThemeColor(Member read) : read_(read) {}
    // The member's colour with its opacity multiplied by `opacity`.
    static ThemeColor member(Member read, double opacity = 1);
    // The member's colour with its alpha replaced by `alpha`.
    static ThemeColor memberAtAlpha(Member read, double alpha);

    RGBA resolve() const;
    // The member read at draw time (none for a fixed colour), its opacity,
    // and whether its own alpha is replaced.
    Member read() const { return read_; }
    double opacity() const { return opacity_; }
    bool replacesAlpha() const { return alpha_ >= 0; }
    // The same colour at `factor` times its opacity.
    ThemeColor scaled(double factor) const;

  private:
    RGBA fixed_{0, 0, 0, 0};
    Member read_ = nullptr;
    double opacity_ = 1;
    double alpha_ = -1;
};

} // namespace vantorel
