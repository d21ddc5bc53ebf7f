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
    // support folder, and the Claude Code files we edit in the home folder.
    static std::vector<std::string> filesWeWrite();

    // Removes their stale temporary files; logs how many were found.
    static void run();
};

} // namespace vantorel
