// Writing a file that other programs write too: only over the content we last
// saw, checked before the write and again right before the rename.
#pragma once

#include "base/Result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

namespace vantorel {

class GuardedWrite {
  public:
    // The file's content when we last read or wrote it; nothing when there
    // was no regular file at the path.
    using Seen = std::optional<std::string>;

    // What the file holds now. A file that cannot be read (too large, not a
    // regular file but present) is an error, not "no file".
    static Result<Seen> read(const std::string& path, size_t maxBytes);

    enum class Outcome {
        written, // the file now holds the text
        changed, // the file no longer held what was seen: nothing written
        failed,  // the write itself failed: nothing written
    };
    struct Written {
        Outcome outcome = Outcome::failed;
        std::string error; // failed and changed
    };
    // Replaces the file atomically with text unless it stopped holding `seen`:
    // compared before the temporary file is written and again after its
    // flush, right before the rename; where the file system can exchange
    // two files, a file another program put there after that check is put
    // back, so even the rename's own moment loses it nothing. The content
    // is compared, not the timestamps, which a quick in-place rewrite of the
    // same size can leave unchanged. `beforeCheck` runs right before the
    // check at the rename; a false from it (the caller no longer holds the
    // lock it writes under) stops the write as `changed`.
    static Written write(const std::string& path, const Seen& seen, const std::string& text,
                         mode_t newFileMode, size_t maxBytes,
                         const std::function<bool()>& beforeCheck = {});

    // Test seam: to play another program writing at the worst moments,
    // right before each rename check and right after one passed.
    struct TestHooks {
        std::function<void(const std::string& path)> beforeRename;
        std::function<void(const std::string& path)> afterCheck;
    };
    static TestHooks& testHooks();
};

} // namespace vantorel
