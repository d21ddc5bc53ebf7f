// One row of a key/value editor: an environment variable as the user edits it.
#pragma once

#include <string>
#include <vector>

namespace vantorel {

struct KeyValuePair {
    std::string key;
    std::string value;
    friend bool operator==(const KeyValuePair&, const KeyValuePair&) = default;
};

// A list, not a map: while editing, a key may stand twice.
using KeyValueList = std::vector<KeyValuePair>;

} // namespace vantorel
