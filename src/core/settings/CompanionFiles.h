// The read-only companion files a Claude Code settings scope shows beside
// its settings (policy limits, blocklist, CLAUDE.md ...).
#pragma once

#include "models/ConfigEditorTarget.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class CompanionFiles {
  public:
    struct Entry {
        std::string name;
        std::string content; // as read, untrimmed; empty when too large
        // Larger than kMaxBytes: listed with its size, its content not read.
        std::optional<unsigned long long> tooLargeBytes{};
        friend bool operator==(const Entry&, const Entry&) = default;
    };
    // The files of the scope that read as non-blank UTF-8 text, in table
    // order; a project without a working directory has none. Special files
    // are never opened for reading; very large ones are listed unread.
    static std::vector<Entry> scan(ConfigEditorTarget target,
                                   const std::optional<std::string>& workingDirectory);

    // What the page shows instead of a too-large file's content.
    static std::string tooLargeText(unsigned long long bytes);

    static constexpr size_t kMaxBytes = size_t{4} * 1024 * 1024;
};

} // namespace vantorel
