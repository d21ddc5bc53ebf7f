// What the permission list editor does with a typed pattern and its presets.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class PermissionListRules {
  public:
    // The list with the typed pattern (blanks trimmed) appended; none when it
    // is empty or already present (exact, case-sensitive), and the field
    // then keeps its text.
    static std::optional<std::vector<std::string>> adding(const std::vector<std::string>& list,
                                                          const std::string& typed);
    // The presets not yet in the list, in preset order.
    static std::vector<std::string> quickAdd(const std::vector<std::string>& presets,
                                             const std::vector<std::string>& list);
    // The add button is live for any typed text, blanks included.
    static bool addEnabled(const std::string& typed) { return !typed.empty(); }
};

} // namespace vantorel
