// Chrome-or-flat decisions of the themed styles.
#include "core/theme/ThemedStyle.h"

#include "core/VR.h"

#include <algorithm>

namespace vantorel {

namespace {

// Returns a reference in every case. With no chrome it is a function-local static empty optional,
// so the reference stays valid after the call.
const std::optional<ResolvedChromeAsset>& slot(const std::optional<ResolvedChrome>& chrome,
                                               ChromeSlot s) {
    static const std::optional<ResolvedChromeAsset> none;
    return chrome ? (*chrome)[s] : none;
}

// The hover image replaces the base image only in a skin that has both.
std::optional<ResolvedChromeAsset> withHover(const std::optional<ResolvedChrome>& chrome,
                                             ChromeSlot base, ChromeSlot hover, bool hovered) {
    // With no base image the hover image is never used alone, and the caller falls back to the
    // flat look.
    if (!slot(chrome, base))
        return std::nullopt;
    if (hovered && slot(chrome, hover))
        return slot(chrome, hover);
    return slot(chrome, base);
}

} // namespace

// Only the panel takes a border width from its caller. Buttons keep 0, so a flat button is never
// stroked. inactiveFill_ stays transparent for every kind but tab.
ThemedStyle ThemedStyle::panel(ThemeColor fill, ThemeColor border, double cornerRadius,
                               double borderWidth) {
    ThemedStyle s;
    s.kind_ = Kind::panel;
    s.fill_ = fill;
    s.border_ = border;
    s.cornerRadius_ = cornerRadius;
    s.borderWidth_ = borderWidth;
    return s;
}

ThemedStyle ThemedStyle::button(ThemeColor fill, double cornerRadius) {
    ThemedStyle s;
    s.kind_ = Kind::button;
    s.fill_ = fill;
    s.cornerRadius_ = cornerRadius;
    return s;
}

// activeBg is stored as the ordinary fill_. look swaps in inactiveFill_ only when the tab is
// inactive and no chrome applies.
ThemedStyle ThemedStyle::tab(bool isActive, ThemeColor activeBg, ThemeColor inactiveBg,
                             ThemeColor borderColor, double cornerRadius) {
    ThemedStyle s;
    s.kind_ = Kind::tab;
    s.isActive_ = isActive;
    s.fill_ = activeBg;
    s.inactiveFill_ = inactiveBg;
    s.border_ = borderColor;
    s.cornerRadius_ = cornerRadius;
    s.borderWidth_ = kHairline;
    return s;
}

ThemedStyle ThemedStyle::input(ThemeColor border, double cornerRadius) {
    ThemedStyle s;
    s.kind_ = Kind::input;
    s.fill_ = ThemeColor::member(&VR::bg0);
    s.border_ = border;
    s.cornerRadius_ = cornerRadius;
    s.borderWidth_ = kHairline;
    return s;
}

// Chrome, when the skin has the slot's image, decides everything. The flat fields below are then
// left at their transparent, zero defaults.
ThemedLook ThemedStyle::look(const std::optional<ResolvedChrome>& chrome, bool hovered) const {
    ThemedLook out;
    switch (kind_) {
    case Kind::panel:
        out.chrome = withHover(chrome, ChromeSlot::panel, ChromeSlot::panelHover, hovered);
        break;
    case Kind::button:
        out.chrome = withHover(chrome, ChromeSlot::button, ChromeSlot::buttonHover, hovered);
        break;
    case Kind::tab:
        // The active image never stands in for an inactive tab.
        if (isActive_ && slot(chrome, ChromeSlot::tabActive))
            out.chrome = slot(chrome, ChromeSlot::tabActive);
        else
            out.chrome = slot(chrome, ChromeSlot::tab);
        break;
    case Kind::input:
        out.chrome = slot(chrome, ChromeSlot::input);
        break;
    }
    if (out.chrome)
        return out;

    out.cornerRadius = cornerRadius_;
    out.borderWidth = borderWidth_;
    out.fill = fill_.resolve();
    out.border = border_.resolve();
    // Example: a hovered flat button with fill alpha 0.5 gets 0.6. With alpha 0.9 it gets 1.08,
    // capped to 1.
    if (kind_ == Kind::button && hovered)
        out.fill.alpha = std::min(1.0, out.fill.alpha * kHoverOpacityFactor);
    if (kind_ == Kind::tab && !isActive_) {
        // Same outline, invisible: an inactive tab keeps the active one's size.
        out.fill = inactiveFill_.resolve();
        out.border.alpha = 0;
    }
    return out;
}

// A divider with an image gets the image's own height or 3, and its colour stays transparent. A
// flat divider is 0.5 high in the resolved colour.
DividerLook ThemedStyle::divider(const std::optional<ResolvedChrome>& chrome,
                                 const ThemeColor& color) {
    DividerLook out;
    out.chrome = slot(chrome, ChromeSlot::divider);
    if (out.chrome)
        out.height = out.chrome->height.value_or(kDefaultDividerHeight);
    else {
        out.height = kFlatDividerHeight;
        out.color = color.resolve();
    }
    return out;
}

} // namespace vantorel
