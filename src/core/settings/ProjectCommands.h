// A project's slash commands: the ".claude/commands" folder listed, and the
// five starter templates written where nothing stands yet.
#pragma once

#include "base/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ProjectCommands {
  public:
    struct Template {
        std::string fileName;
        std::string content;
    };
    // In the order they are written.
    static const std::vector<Template>& templates();

    struct Scan {
        bool exists = false;            // anything at the folder's path
        std::vector<std::string> files; // ".md" names, code point order
    };
    // None without a working directory (the scan then changes nothing).
    // A path that exists but cannot be listed gives no files.
    static std::optional<Scan> scan(const std::optional<std::string>& workingDirectory);

    // Creates the folder and each missing template, written whole or not at
    // all and never over anything already there (a link included), and only
    // when the folder resolves inside the working directory. Stops
    // at the first failure: "Failed to create commands: " and the reason.
    // Without a working directory it does nothing and succeeds.
    static Result<void> createTemplates(const std::optional<std::string>& workingDirectory);

    // "/plan" for "plan.md": every ".md" removed.
    static std::string commandName(const std::string& fileName);
    // "Use as /project:<first> in Claude Code", "cmd" when there is none.
    static std::string hint(const std::vector<std::string>& files);

    static std::string folder(const std::string& workingDirectory);
    static constexpr const char* kRelativeFolder = ".claude/commands";
};

} // namespace vantorel
