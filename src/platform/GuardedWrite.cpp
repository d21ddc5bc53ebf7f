// The check-write-check-rename writer shared by every editor of shared files.
#include "platform/GuardedWrite.h"

#include "platform/FileIO.h"

#include <cerrno>
#include <sys/stat.h>

namespace vantorel {

namespace {

// What tells one version of a file from the next without reading it: another
// program's replace gives a new inode, an in-place write a new time or size.
struct Identity {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const Identity& o) const {
        return present == o.present && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

Identity identityOf(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

Identity identityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return identityOf(st);
}

// Reading and comparing a large file takes milliseconds; another program's
// write landing in that time would otherwise be replaced unseen. The identity
// taken after the comparison, left in `checked`, is what the replace must
// take out.
bool stillHolds(const std::string& path, const GuardedWrite::Seen& seen, size_t maxBytes,
                Identity& checked) {
    const Identity before = identityOf(path);
    auto now = GuardedWrite::read(path, maxBytes);
    if (!now || *now != seen)
        return false;
    checked = identityOf(path);
    return checked == before;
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
                                          const std::function<bool()>& beforeCheck) {
    const std::string changedMessage = "\"" + path + "\" changed since it was read";
    // A file we cannot read at all (a folder at the path) is the write's
    // failure to report, not somebody else's change.
    auto before = read(path, maxBytes);
    if (!before)
        return {Outcome::failed, before.error()};
    if (*before != seen)
        return {Outcome::changed, changedMessage};
    bool changed = false;
    Identity checked;
    auto written = FileIO::writeAtomically(
        path, text, newFileMode,
        [&] {
            if (testHooks().beforeRename)
                testHooks().beforeRename(path);
            changed = (beforeCheck && !beforeCheck()) || !stillHolds(path, seen, maxBytes, checked);
            if (!changed && testHooks().afterCheck)
                testHooks().afterCheck(path);
            return !changed;
        },
        // Another program's file put there after the check goes back.
        [&](const struct stat& replaced) {
            changed = !(identityOf(replaced) == checked);
            return !changed;
        });
    if (changed)
        return {Outcome::changed, changedMessage};
    if (!written)
        return {Outcome::failed, written.error()};
    return {Outcome::written, {}};
}

} // namespace vantorel
