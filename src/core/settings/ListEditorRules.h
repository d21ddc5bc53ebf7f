// What the list and key/value editors do with typed entries, and which
// values they mask.
#pragma once

#include "core/settings/KeyValuePair.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

class ListEditorRules {
  public:
    // The list with the entry (white space and line breaks trimmed)
    // appended, duplicates allowed; none when nothing is left.
    static std::optional<std::vector<std::string>> addingItem(const std::vector<std::string>& items,
                                                              const std::string& typed);
    static bool addItemEnabled(const std::string& typed) { return !typed.empty(); }

    // A key with blanks trimmed must remain; the value plays no part.
    static bool canAddPair(const std::string& typedKey);
    // Replaces the first pair with the trimmed key in place, else appends;
    // the value is kept exactly as typed.
    static std::optional<KeyValueList> addingPair(const KeyValueList& pairs,
                                                  const std::string& typedKey,
                                                  const std::string& typedValue);

    // Keys that look secret ("KEY", "SECRET", "TOKEN", "PASS", "AUTH" in any
    // case), or listed exactly in sensitiveKeys.
    static bool isSensitive(const std::string& key, const std::set<std::string>& sensitiveKeys);
    // What a masked value shows, whatever its length.
    static constexpr const char* kMask = "\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
};

} // namespace vantorel
