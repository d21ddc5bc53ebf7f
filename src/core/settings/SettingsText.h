// The two trims the settings editors use on typed entries.
#pragma once

#include <string>
#include <vector>

namespace vantorel {

class SettingsText {
  public:
    // Spaces and tabs only: line breaks stay.
    static std::string trimBlanks(const std::string& text);
    // Spaces, tabs and line breaks.
    static std::string trimWhitespace(const std::string& text);

    // The list without the element at index; an index outside the list
    // (a row drawn for an older list) changes nothing.
    template <typename T> static std::vector<T> removingAt(std::vector<T> list, size_t index) {
        if (index < list.size())
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
        return list;
    }
};

} // namespace vantorel
