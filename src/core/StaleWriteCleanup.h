// Start-up removal of the temporary files that killed writes of our files
// left behind.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace vantorel {

class StaleWriteCleanup {
  public:
    // A temporary file this old belongs to no write still running (a write
    // takes well under a second, even of a large ~/.claude.json).
    static constexpr std::chrono::seconds kStaleAfter = std::chrono::hours(1);

    // The files we write whose places are known at start: our own in the
    // support folder, the Claude Code files we edit in the home folder and
    // the backups we make of them, and in each folder a stored session works
    // in, its Claude Code local settings and the Markdown and JSON documents
    // whose writes left a temporary file there.
    static std::vector<std::string>
    filesWeWrite(const std::vector<std::string>& sessionFolders = {});

    // Removes their stale temporary files; logs how many were found.
    static void run(const std::vector<std::string>& sessionFolders = {});
};

} // namespace vantorel
