// Reads that never block on special files; writes that never leave half a file.
#include "platform/FileIO.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

std::string describe(const std::string& what, const std::string& path) {
    return what + " \"" + path + "\": " + std::strerror(errno);
}

std::string dirName(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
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
        return makeError("\"" + path + "\" is larger than " + std::to_string(maxBytes) +
                         " bytes");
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
        current = target.front() == '/' ? target : dirName(current) + "/" + target;
    }
    return current;
}

Result<void> FileIO::writeAtomically(const std::string& path, const std::string& data,
                                     mode_t newFileMode, const std::function<bool()>& mayReplace) {
    const std::string target = resolveWriteTarget(path);
    mode_t mode = newFileMode;
    if (struct stat st {}; stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return makeError("\"" + target + "\" is not a regular file");
        mode = st.st_mode & 07777;
    }
    const std::string folder = dirName(target);
    const std::string base = target.substr(target.rfind('/') + 1);
    std::string temp = folder + "/." + base + ".tmp-XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return makeError(describe("Cannot create a temporary file beside", target));
    auto fail = [&](const std::string& what) {
        const std::string err = describe(what, target);
        ::close(fd);
        ::unlink(temp.c_str());
        return makeError(err);
    };
    if (!writeAll(fd, data))
        return fail("Cannot write");
    if (fchmod(fd, mode) != 0)
        return fail("Cannot set permissions of");
    if (fsync(fd) != 0)
        return fail("Cannot flush");
    if (::close(fd) != 0) {
        const std::string err = describe("Cannot close", target);
        ::unlink(temp.c_str());
        return makeError(err);
    }
    if (mayReplace && !mayReplace()) {
        ::unlink(temp.c_str());
        return makeError("\"" + target + "\" changed while it was being written");
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string err = describe("Cannot replace", target);
        ::unlink(temp.c_str());
        return makeError(err);
    }
    // The rename itself reaches the disk only with its folder.
    if (const int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        fsync(dfd);
        ::close(dfd);
    }
    return {};
}

Result<void> FileIO::createExclusively(const std::string& path, const std::string& data,
                                       mode_t mode) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return makeError(describe("Cannot create", path));
    // The umask may have narrowed the mode; the copy must match the original.
    if (!writeAll(fd, data) || fchmod(fd, mode) != 0 || fsync(fd) != 0) {
        const std::string err = describe("Cannot write", path);
        ::close(fd);
        ::unlink(path.c_str());
        return makeError(err);
    }
    ::close(fd);
    return {};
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
