// Window frame autosave over the user defaults.
#include "platform/WindowFrame.h"

#include "platform/UserDefaults.h"

namespace vantorel {

std::optional<WindowFrame> WindowFrame::load(int minWidth, int minHeight) {
    const auto width = UserDefaults::intValue(kWidthKey);
    const auto height = UserDefaults::intValue(kHeightKey);
    if (!width || !height)
        return std::nullopt;
    // A hand-edited or damaged value must not give an unusable window.
    if (*width < minWidth || *height < minHeight || *width > kMaxSide || *height > kMaxSide)
        return std::nullopt;
    return WindowFrame{*width, *height, UserDefaults::boolValue(kMaximizedKey).value_or(false)};
}

bool WindowFrame::save() const {
    return UserDefaults::setInt(kWidthKey, width) && UserDefaults::setInt(kHeightKey, height) &&
           UserDefaults::setBool(kMaximizedKey, maximized);
}

} // namespace vantorel
