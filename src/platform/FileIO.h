// Careful file reading and atomic writing for files we and other programs share.
#pragma once

#include "base/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace vantorel {

class FileIO {
  public:
    // Reads a regular file whole. FIFOs, devices and folders are refused
    // without blocking, and so is a file larger than maxBytes.
    static Result<std::string> readRegularFile(const std::string& path,
                                               size_t maxBytes = kDefaultMaxBytes);

    // Replaces the file with data: a temporary file in the same folder,
    // flushed, then renamed over it. An existing file keeps its permission
    // bits (new files get newFileMode); a symbolic link keeps pointing where it
    // did and its target is replaced instead. When given, mayReplace runs
    // right before the rename, after the slow write and flush, and a false
    // from it leaves the file as it is (an error, the temporary file gone):
    // a check made there leaves a race window of the rename alone.
    // replacedIsChecked closes that window too, where the file system can:
    // the new file is exchanged with the old one in one step, and it is
    // shown what was taken out. A false from it (another program put its own
    // file there after the check) puts that file back and the write is not
    // done (an error, as for mayReplace).
    using ReplacedCheck = std::function<bool(const struct stat& replaced)>;
    static Result<void> writeAtomically(const std::string& path, const std::string& data,
                                        mode_t newFileMode = 0600,
                                        const std::function<bool()>& mayReplace = {},
                                        const ReplacedCheck& replacedIsChecked = {});

    // Creates a new file with data, failing when the name is already taken.
    // The data is written and flushed under a temporary name first and the
    // final name is taken only when free, so a kill never leaves a partial
    // copy under it.
    static Result<void> createExclusively(const std::string& path, const std::string& data,
                                          mode_t mode);

    // Renames source to target in one step, failing when target exists: a
    // move never replaces anything. Files, links and folders alike; the error
    // is the system's description alone.
    static Result<void> moveWithoutReplacing(const std::string& source, const std::string& target);

    // Removes what killed writes to path left behind: our own temporary
    // files beside the file (or beside a link's target) that are regular
    // files of this user, unchanged for at least olderThan. Returns how many.
    static int removeStaleTemporaryFiles(const std::string& path, std::chrono::seconds olderThan);

    // The folder that holds path: "." for a bare name, "/" for the root's.
    static std::string folderOf(const std::string& path);

    // The path a write to `path` lands on: the final target of a symbolic link.
    static std::string resolveWriteTarget(const std::string& path);

    static bool isRegularFile(const std::string& path);
    static bool isDirectory(const std::string& path);
    static bool exists(const std::string& path);

    static constexpr size_t kDefaultMaxBytes = size_t{256} * 1024 * 1024;
};

} // namespace vantorel
