// Adding patterns and picking the quick-add presets.
#include "core/settings/PermissionListRules.h"

#include "core/settings/SettingsText.h"

#include <algorithm>

namespace vantorel {

std::optional<std::vector<std::string>>
PermissionListRules::adding(const std::vector<std::string>& list, const std::string& typed) {
    // Only spaces and tabs are trimmed, so "  Bash(ls)\t" is stored as "Bash(ls)"; the duplicate
    // test sees the trimmed text.
    const std::string pattern = SettingsText::trimBlanks(typed);
    if (pattern.empty() || std::find(list.begin(), list.end(), pattern) != list.end())
        return std::nullopt;
    auto next = list;
    // Appended at the end; the list passed in is left unchanged.
    next.push_back(pattern);
    return next;
}

std::vector<std::string> PermissionListRules::quickAdd(const std::vector<std::string>& presets,
                                                       const std::vector<std::string>& list) {
    std::vector<std::string> shown;
    for (const auto& preset : presets)
        if (std::find(list.begin(), list.end(), preset) == list.end())
            shown.push_back(preset);
    return shown;
}

} // namespace vantorel
