// Trimming typed entries.
#include "core/settings/SettingsText.h"

namespace vantorel {

namespace {
std::string trimmed(const std::string& text, const char* set) {
    // When every character is in the set the result is empty; otherwise "  a b \t" gives "a b".
    const auto first = text.find_first_not_of(set);
    if (first == std::string::npos)
        return {};
    // A last non-set character always exists once a first one was found.
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}
} // namespace

std::string SettingsText::trimBlanks(const std::string& text) {
    return trimmed(text, " \t");
}

std::string SettingsText::trimWhitespace(const std::string& text) {
    return trimmed(text, " \t\n\r\v\f");
}

} // namespace vantorel
