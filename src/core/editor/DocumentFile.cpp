// Document file operations; errors carry the system's description.
#include "core/editor/DocumentFile.h"

#include "platform/FileIO.h"

#include <glib.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {
std::string lastError() {
    // Must run straight after the failing call, before anything else can overwrite errno.
    return g_strerror(errno);
}
} // namespace

bool DocumentFile::exists(const std::string& path) {
    struct stat st {};
    // lstat does not follow links, so a dangling link counts as present and is never created
    // through.
    return ::lstat(path.c_str(), &st) == 0;
}

DocumentFile::Loaded DocumentFile::loadOrCreate(const std::string& path,
                                                const std::string& initialText) {
    Loaded out;
    if (!exists(path)) {
        // The initial text is kept even if writing fails, so the editor still has something to
        // show.
        out.text = initialText;
        if (auto written = FileIO::writeAtomically(path, initialText, kNewFileMode); !written) {
            out.state = Loaded::State::createFailed;
            out.error = written.error();
        } else {
            out.state = Loaded::State::created;
        }
        return out;
    }
    // Any read failure, the size limit included, reports the file as unreadable and leaves it
    // untouched.
    auto read = FileIO::readRegularFile(path, kMaxEditableBytes);
    if (!read) {
        out.state = Loaded::State::unreadable;
        out.error = read.error();
        return out;
    }
    // Embedded NUL bytes fail validation too: such a file is not text.
    if (!g_utf8_validate(read->data(), static_cast<gssize>(read->size()), nullptr)) {
        out.state = Loaded::State::unreadable;
        out.error = "not UTF-8 text";
        return out;
    }
    // state stays at its default, loaded.
    out.text = std::move(*read);
    return out;
}

Result<void> DocumentFile::moveWithoutReplacing(const std::string& source,
                                                const std::string& target) {
    return FileIO::moveWithoutReplacing(source, target);
}

Result<void> DocumentFile::remove(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, so a link is unlinked and its target is kept.
    if (::lstat(path.c_str(), &st) != 0)
        return makeError(lastError());
    // unlink cannot be used on a folder, so the refusal gets its own message.
    if (S_ISDIR(st.st_mode))
        return makeError("\"" + path + "\" is a folder");
    if (::unlink(path.c_str()) != 0)
        return makeError(lastError());
    return {};
}

} // namespace vantorel
