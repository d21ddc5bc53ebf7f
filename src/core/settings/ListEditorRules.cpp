// Entry rules of the list and key/value editors.
#include "core/settings/ListEditorRules.h"

#include "core/settings/SettingsText.h"

#include <algorithm>
#include <cctype>

namespace vantorel {

std::optional<std::vector<std::string>>
ListEditorRules::addingItem(const std::vector<std::string>& items, const std::string& typed) {
    // Trims line breaks too, unlike pair keys, which lose only spaces and tabs.
    const std::string item = SettingsText::trimWhitespace(typed);
    if (item.empty())
        return std::nullopt;
    auto next = items;
    next.push_back(item);
    return next;
}

bool ListEditorRules::canAddPair(const std::string& typedKey) {
    // Uses the same trimming as addingPair, so the button state matches whether a pair would be
    // added.
    return !SettingsText::trimBlanks(typedKey).empty();
}

std::optional<KeyValueList> ListEditorRules::addingPair(const KeyValueList& pairs,
                                                        const std::string& typedKey,
                                                        const std::string& typedValue) {
    const std::string key = SettingsText::trimBlanks(typedKey);
    if (key.empty())
        return std::nullopt;
    auto next = pairs;
    const auto found =
        std::find_if(next.begin(), next.end(), [&](const auto& p) { return p.key == key; });
    if (found != next.end())
        *found = {key, typedValue};
    else
        next.push_back({key, typedValue});
    return next;
}

bool ListEditorRules::isSensitive(const std::string& key,
                                  const std::set<std::string>& sensitiveKeys) {
    std::string upper = key;
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Substring tests on the upper-cased key: "my_api_key" becomes "MY_API_KEY" and matches "KEY";
    // "PASSWORD" matches "PASS".
    for (const char* word : {"KEY", "SECRET", "TOKEN", "PASS", "AUTH"})
        if (upper.find(word) != std::string::npos)
            return true;
    // The listed keys are matched on the key as given, case included.
    return sensitiveKeys.count(key) > 0;
}

} // namespace vantorel
