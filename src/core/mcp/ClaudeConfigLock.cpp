// Which writes go under Claude Code's lock, and what the user reads when it is busy.
#include "core/mcp/ClaudeConfigLock.h"

#include "core/mcp/ClaudeConfigFile.h"
#include "platform/FileIO.h"

#include <sys/stat.h>

namespace vantorel {

std::string ClaudeConfigLock::path() {
    return ClaudeConfigFile::path() + ".lock";
}

bool ClaudeConfigLock::guards(const std::string& file) {
    const std::string config = ClaudeConfigFile::path();
    if (file == config)
        return true;
    struct stat a {};
    struct stat b {};
    if (::stat(file.c_str(), &a) == 0 && ::stat(config.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    // Not there yet: where a write to each would land.
    return FileIO::resolveWriteTarget(file) == FileIO::resolveWriteTarget(config);
}

ClaudeConfigLock::ClaudeConfigLock(FileLockFolder::Clock clock)
    : folder_(path(), std::move(clock)) {}

Result<void> ClaudeConfigLock::take(std::chrono::milliseconds waitLimit) {
    const auto attempt = folder_.take(waitLimit);
    switch (attempt.outcome) {
    case FileLockFolder::Outcome::taken:
        return {};
    case FileLockFolder::Outcome::busy:
        return makeError(kBusyMessage);
    case FileLockFolder::Outcome::failed:
        break;
    }
    return makeError(attempt.error);
}

} // namespace vantorel
