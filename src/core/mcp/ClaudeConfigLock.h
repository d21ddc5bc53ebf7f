// Claude Code's own lock on its global file: the folder "~/.claude.json.lock",
// which it makes around each read-change-write of ~/.claude.json. Holding it
// from our read to our rename, none of Claude Code's writes lands between.
#pragma once

#include "base/Result.h"
#include "platform/FileLockFolder.h"

#include <chrono>
#include <string>

namespace vantorel {

class ClaudeConfigLock {
  public:
    // What the user reads when Claude Code holds the lock past our wait.
    static constexpr const char* kBusyMessage = "Claude Code is writing ~/.claude.json; try again";

    // Beside ~/.claude.json itself, also when that is a link: Claude Code
    // locks the name it writes through, not the link's target.
    static std::string path();
    // Whether writing `file` writes Claude Code's global file: the file
    // itself, a link to it, or the file it links to.
    static bool guards(const std::string& file);

    explicit ClaudeConfigLock(FileLockFolder::Clock clock = FileLockFolder::systemClock());

    // Waits for it up to waitLimit (zero: one attempt). The error is
    // kBusyMessage when another program holds it, else why it cannot be made.
    Result<void> take(std::chrono::milliseconds waitLimit = FileLockFolder::kWaitLimit);
    // Right before a rename under the lock: keeps it fresh, and says whether
    // it is still ours (a hold past its stale limit may have lost it).
    bool keepFresh() { return folder_.keepFresh(); }
    bool isHeld() const { return folder_.isHeld(); }
    void release() { folder_.release(); }

  private:
    FileLockFolder folder_;
};

} // namespace vantorel
