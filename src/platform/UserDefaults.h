// Small persistent user preferences (a key file in the support folder), for
// flags such as whether the acknowledgement sheet was accepted.
#pragma once

#include <memory>
#include <optional>
#include <string>

typedef struct _GKeyFile GKeyFile;

namespace vantorel {

class UserDefaults {
  public:
    // Several keys from one read of the file, written back with one rewrite:
    // keys that belong together (a window's size and state) are never seen
    // half written, and the file is not read and replaced once per key.
    class Batch {
      public:
        // Reads the file; a missing or unreadable one starts empty.
        Batch();
        std::optional<bool> boolValue(const std::string& key) const;
        std::optional<int> intValue(const std::string& key) const;
        void setBool(const std::string& key, bool value);
        void setInt(const std::string& key, int value);
        // Rewrites the file atomically with every key read and set; false
        // when it could not be written (logged).
        bool save() const;

      private:
        std::unique_ptr<GKeyFile, void (*)(GKeyFile*)> file_;
    };

    // Absent when the key was never set or the file cannot be read.
    static std::optional<bool> boolValue(const std::string& key);
    // Returns false when the file could not be written (logged).
    static bool setBool(const std::string& key, bool value);
    static std::optional<int> intValue(const std::string& key);
    static bool setInt(const std::string& key, int value);

    static constexpr const char* kAlphaDisclaimerAccepted = "alphaDisclaimerAccepted";
};

} // namespace vantorel
