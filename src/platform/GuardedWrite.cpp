// The check-write-check-rename writer shared by every editor of shared files.
#include "platform/GuardedWrite.h"

#include "platform/FileIO.h"

#include <cerrno>
#include <sys/stat.h>

namespace vantorel {

namespace {

bool stillHolds(const std::string& path, const GuardedWrite::Seen& seen, size_t maxBytes) {
    auto now = GuardedWrite::read(path, maxBytes);
    return now && *now == seen;
}

} // namespace

GuardedWrite::TestHooks& GuardedWrite::testHooks() {
    static TestHooks hooks;
    return hooks;
}

Result<GuardedWrite::Seen> GuardedWrite::read(const std::string& path, size_t maxBytes) {
    // A dangling link counts as no file: the write creates its target.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT)
        return Seen();
    auto text = FileIO::readRegularFile(path, maxBytes);
    if (!text)
        return makeError(text.error());
    return Seen(std::move(*text));
}

GuardedWrite::Written GuardedWrite::write(const std::string& path, const Seen& seen,
                                          const std::string& text, mode_t newFileMode,
                                          size_t maxBytes,
                                          const std::function<void()>& beforeCheck) {
    const std::string changedMessage = "\"" + path + "\" changed since it was read";
    // A file we cannot read at all (a folder at the path) is the write's
    // failure to report, not somebody else's change.
    auto before = read(path, maxBytes);
    if (!before)
        return {Outcome::failed, before.error()};
    if (*before != seen)
        return {Outcome::changed, changedMessage};
    bool changed = false;
    auto written = FileIO::writeAtomically(path, text, newFileMode, [&] {
        if (beforeCheck)
            beforeCheck();
        if (testHooks().beforeRename)
            testHooks().beforeRename(path);
        changed = !stillHolds(path, seen, maxBytes);
        return !changed;
    });
    if (changed)
        return {Outcome::changed, changedMessage};
    if (!written)
        return {Outcome::failed, written.error()};
    return {Outcome::written, {}};
}

} // namespace vantorel
