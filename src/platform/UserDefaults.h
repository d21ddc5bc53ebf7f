// Small persistent user preferences (a key file in the support folder), for
// flags such as whether the acknowledgement sheet was accepted.
#pragma once

#include <optional>
#include <string>

namespace vantorel {

class UserDefaults {
  public:
    // Absent when the key was never set or the file cannot be read.
    static std::optional<bool> boolValue(const std::string& key);
    // Returns false when the file could not be written (logged).
    static bool setBool(const std::string& key, bool value);
    static std::optional<int> intValue(const std::string& key);
    static bool setInt(const std::string& key, int value);

    static constexpr const char* kAlphaDisclaimerAccepted = "alphaDisclaimerAccepted";
};

} // namespace vantorel
