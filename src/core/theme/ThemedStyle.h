// The rules of the themed panel, button, tab and input styles and of the
// divider: which chrome image of the current skin an element draws, or which
// flat colours, border and corner radius it uses instead.
#pragma once

#include "core/skins/ResolvedChrome.h"
#include "core/theme/ThemeColor.h"

#include <optional>

namespace vantorel {

// What one element draws right now. With `chrome` the image fills the frame
// as a nine-slice image, unclipped and without border; otherwise the frame
// is a rounded rectangle of `fill`, content clipped to it, stroked with
// `border` centred on the outline when `borderWidth` is above zero.
struct ThemedLook {
    std::optional<ResolvedChromeAsset> chrome;
    RGBA fill{0, 0, 0, 0};
    RGBA border{0, 0, 0, 0};
    double borderWidth = 0;
    double cornerRadius = 0;
};

struct DividerLook {
    std::optional<ResolvedChromeAsset> chrome;
    // The chrome image's height, or the flat line's.
    double height = 0;
    RGBA color{0, 0, 0, 0};
};

class ThemedStyle {
  public:
    enum class Kind { panel, button, tab, input };

    static ThemedStyle panel(ThemeColor fill, ThemeColor border, double cornerRadius,
                             double borderWidth);
    static ThemedStyle button(ThemeColor fill, double cornerRadius);
    static ThemedStyle tab(bool isActive, ThemeColor activeBg, ThemeColor inactiveBg,
                           ThemeColor borderColor, double cornerRadius);
    // The flat input draws on the skin's deepest background, VR::bg0.
    static ThemedStyle input(ThemeColor border, double cornerRadius);

    Kind kind() const { return kind_; }
    bool isActive() const { return isActive_; }
    void setActive(bool active) { isActive_ = active; }

    // `hovered` is whether the pointer is over the element; only panels drawn
    // on chrome and buttons look different under it.
    ThemedLook look(const std::optional<ResolvedChrome>& chrome, bool hovered) const;

    // A divider drawn with the skin's divider image, or a line of `color`.
    static DividerLook divider(const std::optional<ResolvedChrome>& chrome,
                               const ThemeColor& color);

    // Opacity factor of a flat button's fill under the pointer.
    static constexpr double kHoverOpacityFactor = 1.2;
    // Border width of flat active tabs and inputs.
    static constexpr double kHairline = 0.5;
    // Divider image height when the chrome gives none; flat divider height.
    static constexpr double kDefaultDividerHeight = 3;
    static constexpr double kFlatDividerHeight = 0.5;

  private:
    Kind kind_ = Kind::panel;
    ThemeColor fill_;
    ThemeColor inactiveFill_;
    ThemeColor border_;
    double cornerRadius_ = 0;
    double borderWidth_ = 0;
    bool isActive_ = false;
};

} // namespace vantorel
