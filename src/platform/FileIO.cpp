// Reads that never block on special files; writes that never leave half a file.
#include "platform/FileIO.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantorel {

namespace {

// Temporary files are "." + the file's name + this + six random characters.
constexpr const char* kTemporaryInfix = ".tmp-";

std::string describe(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A new temporary file beside target, named by the pattern
// removeStaleTemporaryFiles knows: "." + name + ".tmp-" + six characters.
struct Temporary {
    std::string path;
    int fd = -1;
};

Temporary temporaryBeside(const std::string& target) {
    const std::string base = target.substr(target.rfind('/') + 1);
    Temporary temp{FileIO::folderOf(target) + "/." + base + kTemporaryInfix + "XXXXXX"};
    temp.fd = mkostemp(temp.path.data(), O_CLOEXEC);
    return temp;
}

// Writes data, sets the mode and flushes; on failure closes and removes the
// temporary file and describes the failure.
Result<void> fillTemporary(Temporary& temp, const std::string& data, mode_t mode,
                           const std::string& target) {
    const char* step = nullptr;
    if (!writeAll(temp.fd, data))
        step = "Cannot write";
    else if (fchmod(temp.fd, mode) != 0)
        step = "Cannot set permissions of";
    else if (fsync(temp.fd) != 0)
        step = "Cannot flush";
    if (step) {
        const std::string err = describe(step, target);
        ::close(temp.fd);
        ::unlink(temp.path.c_str());
        return makeError(err);
    }
    if (::close(temp.fd) != 0) {
        const std::string err = describe("Cannot close", target);
        ::unlink(temp.path.c_str());
        return makeError(err);
    }
    return {};
}

// The rename itself reaches the disk only with its folder.
void flushFolder(const std::string& folder) {
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
}

bool isTemporarySuffix(std::string_view rest) {
    return rest.size() == 6 && std::all_of(rest.begin(), rest.end(),
                                           [](unsigned char c) { return std::isalnum(c) != 0; });
}

} // namespace

Result<std::string> FileIO::readRegularFile(const std::string& path, size_t maxBytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return makeError(describe("Cannot open", path));
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const auto err = describe("Cannot inspect", path);
        ::close(fd);
        return makeError(err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return makeError("\"" + path + "\" is not a regular file");
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return makeError("\"" + path + "\" is larger than " + std::to_string(maxBytes) + " bytes");
    }
    std::string data;
    data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const auto err = describe("Cannot read", path);
            ::close(fd);
            return makeError(err);
        }
        if (n == 0)
            break;
        if (data.size() + static_cast<size_t>(n) > maxBytes) {
            ::close(fd);
            return makeError("\"" + path + "\" grew larger than " + std::to_string(maxBytes) +
                             " bytes");
        }
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return data;
}

std::string FileIO::folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string FileIO::resolveWriteTarget(const std::string& path) {
    std::string current = path;
    // Follow a bounded chain of links by hand: the final target may not exist yet.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char buf[PATH_MAX];
        const ssize_t n = readlink(current.c_str(), buf, sizeof buf - 1);
        if (n <= 0)
            return current;
        std::string target(buf, static_cast<size_t>(n));
        current = target.front() == '/' ? target : FileIO::folderOf(current) + "/" + target;
    }
    return current;
}

namespace {

enum class Exchange { done, refused, unsupported, failed };

// Swaps the temporary file with the target and shows the check what came
// out. A refused file goes back, unless another program has replaced ours
// since: then theirs is the newer one and stays. Done: the temporary file
// is gone and ours is in place; refused: the temporary file is gone.
Exchange exchangeChecked(const std::string& temp, const std::string& target,
                         const FileIO::ReplacedCheck& check) {
    struct stat ours {};
    if (::stat(temp.c_str(), &ours) != 0)
        return Exchange::failed;
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            // Nothing to exchange with: ours takes the name only while it
            // is free, and one created there meanwhile stays.
            if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) ==
                0)
                return Exchange::done;
            if (errno == EEXIST) {
                ::unlink(temp.c_str());
                return Exchange::refused;
            }
        }
        return errno == EINVAL || errno == ENOSYS || errno == ENOENT ? Exchange::unsupported
                                                                     : Exchange::failed;
    }
    struct stat out {};
    if (::stat(temp.c_str(), &out) == 0 && check(out)) {
        ::unlink(temp.c_str());
        return Exchange::done;
    }
    const auto isOurs = [&](const struct stat& st) {
        return st.st_dev == ours.st_dev && st.st_ino == ours.st_ino;
    };
    struct stat now {};
    if (::stat(target.c_str(), &now) == 0 && isOurs(now) &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0 &&
        (::stat(temp.c_str(), &out) != 0 || !isOurs(out)))
        // Theirs landed on ours between the look and the swap back: it is
        // the newest, so it goes back in place.
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
    ::unlink(temp.c_str());
    return Exchange::refused;
}

} // namespace

Result<void> FileIO::writeAtomically(const std::string& path, const std::string& data,
                                     mode_t newFileMode, const std::function<bool()>& mayReplace,
                                     const ReplacedCheck& replacedIsChecked) {
    const std::string target = resolveWriteTarget(path);
    mode_t mode = newFileMode;
    if (struct stat st{}; stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return makeError("\"" + target + "\" is not a regular file");
        mode = st.st_mode & 07777;
    }
    Temporary temp = temporaryBeside(target);
    if (temp.fd < 0)
        return makeError(describe("Cannot create a temporary file beside", target));
    if (auto filled = fillTemporary(temp, data, mode, target); !filled)
        return filled;
    const std::string changed = "\"" + target + "\" changed while it was being written";
    if (mayReplace && !mayReplace()) {
        ::unlink(temp.path.c_str());
        return makeError(changed);
    }
    if (replacedIsChecked) {
        switch (exchangeChecked(temp.path, target, replacedIsChecked)) {
        case Exchange::done:
            flushFolder(FileIO::folderOf(target));
            return {};
        case Exchange::refused:
            return makeError(changed);
        case Exchange::failed: {
            const std::string err = describe("Cannot replace", target);
            ::unlink(temp.path.c_str());
            return makeError(err);
        }
        case Exchange::unsupported:
            // No file to exchange with, or a file system that cannot: the
            // rename below, with its window.
            break;
        }
    }
    if (::rename(temp.path.c_str(), target.c_str()) != 0) {
        const std::string err = describe("Cannot replace", target);
        ::unlink(temp.path.c_str());
        return makeError(err);
    }
    flushFolder(FileIO::folderOf(target));
    return {};
}

Result<void> FileIO::createExclusively(const std::string& path, const std::string& data,
                                       mode_t mode) {
    if (exists(path)) {
        errno = EEXIST;
        return makeError(describe("Cannot create", path));
    }
    // Written whole under a temporary name first: a kill mid-write leaves a
    // stray temporary file, never a truncated copy under the final name.
    Temporary temp = temporaryBeside(path);
    if (temp.fd < 0)
        return makeError(describe("Cannot create a temporary file beside", path));
    if (auto filled = fillTemporary(temp, data, mode, path); !filled)
        return filled;
    // The final name is taken only if still free.
    int rc = ::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without RENAME_NOREPLACE: a hard link is as exclusive.
        rc = ::link(temp.path.c_str(), path.c_str());
        if (rc == 0)
            ::unlink(temp.path.c_str());
    }
    if (rc != 0) {
        const std::string err = describe("Cannot create", path);
        ::unlink(temp.path.c_str());
        return makeError(err);
    }
    flushFolder(FileIO::folderOf(path));
    return {};
}

Result<void> FileIO::moveWithoutReplacing(const std::string& source, const std::string& target) {
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return makeError(std::strerror(errno));
    // File systems without the no-replace flag: a hard link fails on an
    // existing target just as atomically (folders cannot be moved there).
    if (::link(source.c_str(), target.c_str()) != 0)
        return makeError(std::strerror(errno));
    if (::unlink(source.c_str()) != 0) {
        const std::string error = std::strerror(errno);
        ::unlink(target.c_str());
        return makeError(error);
    }
    return {};
}

int FileIO::removeStaleTemporaryFiles(const std::string& path, std::chrono::seconds olderThan) {
    const std::string target = resolveWriteTarget(path);
    const std::string folder = FileIO::folderOf(target);
    const std::string prefix = "." + target.substr(target.rfind('/') + 1) + kTemporaryInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> stale;
    const auto now = std::chrono::system_clock::now();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.substr(0, prefix.size()) != prefix ||
            !isTemporarySuffix(name.substr(prefix.size())))
            continue;
        const std::string full = folder + "/" + std::string(name);
        struct stat st {};
        // Only plain files of our own; a link is never followed.
        if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
        if (now - modified >= olderThan)
            stale.push_back(full);
    }
    ::closedir(dir);
    int removed = 0;
    for (const auto& file : stale)
        if (::unlink(file.c_str()) == 0)
            ++removed;
    return removed;
}

bool FileIO::isRegularFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileIO::isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileIO::exists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

} // namespace vantorel
