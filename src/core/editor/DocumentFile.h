// Reading, creating, saving, moving and removing one document file.
#pragma once

#include "base/Result.h"

#include <cstddef>
#include <string>

namespace vantorel {

class DocumentFile {
  public:
    // Larger files are not opened for editing: a text view cannot hold them well.
    static constexpr size_t kMaxEditableBytes = size_t{32} * 1024 * 1024;

    struct Loaded {
        enum class State {
            loaded,       // the file's UTF-8 text
            created,      // there was no file; the initial text was written
            createFailed, // there was no file and writing the initial text failed
            unreadable,   // the file exists but is no UTF-8 text; it is left alone
        };
        State state = State::loaded;
        std::string text;
        std::string error; // createFailed and unreadable
    };
    // Never changes an existing file.
    static Loaded loadOrCreate(const std::string& path, const std::string& initialText);

    // Fails when the target already exists: a rename never replaces a file.
    static Result<void> moveWithoutReplacing(const std::string& source, const std::string& target);
    // Removes a file or link; a folder is refused and left in place.
    static Result<void> remove(const std::string& path);
    // Anything at the path, a dangling link included.
    static bool exists(const std::string& path);

    static constexpr unsigned kNewFileMode = 0644;
};

} // namespace vantorel
