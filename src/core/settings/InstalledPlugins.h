// The plugins Claude Code records in "~/.claude/plugins/installed_plugins.json".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class InstalledPlugins {
  public:
    struct Plugin {
        std::string name;                 // "Unknown" when not a string
        std::optional<std::string> scope; // only a string scope
        friend bool operator==(const Plugin&, const Plugin&) = default;
    };
    enum class Status { noFile, unreadable, listed };
    struct Listing {
        Status status = Status::noFile;
        std::vector<Plugin> plugins;
    };

    static std::string path();
    static Listing read();
    // The rules on a file's text: "plugins" must be an array of objects.
    static Listing parse(const std::string& text);

    static constexpr const char* kNoPlugins = "No plugins installed";
    static constexpr const char* kUnreadable = "Could not read plugins file";
};

} // namespace vantorel
