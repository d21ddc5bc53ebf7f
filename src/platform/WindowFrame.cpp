// Window frame autosave over the user defaults.
#include "platform/WindowFrame.h"

#include "platform/UserDefaults.h"

namespace vantorel {

std::optional<WindowFrame> WindowFrame::load(int minWidth, int minHeight) {
    const UserDefaults::Batch defaults;
    const auto width = defaults.intValue(kWidthKey);
    const auto height = defaults.intValue(kHeightKey);
    if (!width || !height)
        return std::nullopt;
    // A hand-edited or damaged value must not give an unusable window.
    if (*width < minWidth || *height < minHeight || *width > kMaxSide || *height > kMaxSide)
        return std::nullopt;
    return WindowFrame{*width, *height, defaults.boolValue(kMaximizedKey).value_or(false)};
}

bool WindowFrame::save() const {
    UserDefaults::Batch defaults;
    defaults.setInt(kWidthKey, width);
    defaults.setInt(kHeightKey, height);
    defaults.setBool(kMaximizedKey, maximized);
    return defaults.save();
}

} // namespace vantorel
