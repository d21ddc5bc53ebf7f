// A folder made read-only as a read-only bind mount makes it, for one
// process and its children only: root's write access ignores permission
// bits, but not a read-only mount.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace vantorel::test {

namespace detail {
inline bool writeProcFile(const char* path, const char* text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const size_t size = std::strlen(text);
    const bool written = ::write(fd, text, size) == static_cast<ssize_t>(size);
    ::close(fd);
    return written;
}
} // namespace detail

// In a process of its own (a forked child, before it starts threads): a
// mount namespace of its own, where folder is a read-only bind mount of
// itself. Without root, a user namespace of its own maps the user to root
// there. Calls only system calls, so it may run between fork and exec.
// False when the machine offers neither.
inline bool enterReadOnlyFolder(const std::string& folder) {
    if (::unshare(CLONE_NEWNS) != 0) {
        char uidMap[32];
        char gidMap[32];
        std::snprintf(uidMap, sizeof uidMap, "0 %u 1", static_cast<unsigned>(::getuid()));
        std::snprintf(gidMap, sizeof gidMap, "0 %u 1", static_cast<unsigned>(::getgid()));
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
            !detail::writeProcFile("/proc/self/setgroups", "deny") ||
            !detail::writeProcFile("/proc/self/uid_map", uidMap) ||
            !detail::writeProcFile("/proc/self/gid_map", gidMap))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) ==
               0;
}

// In the process that entered it: the folder can be written again, as when
// the read-only mount is lifted.
inline bool liftReadOnlyFolder(const std::string& folder) {
    return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND, nullptr) == 0;
}

// The same from outside, for the process pid that entered it: a child
// joins its namespaces (the user namespace first, when it has one of its
// own) and lifts the mount there.
inline bool liftReadOnlyFolderOf(pid_t pid, const std::string& folder) {
    // Made before the fork: the child of a threaded process only calls the
    // system.
    const std::string userPath = "/proc/" + std::to_string(pid) + "/ns/user";
    const std::string mntPath = "/proc/" + std::to_string(pid) + "/ns/mnt";
    const pid_t child = ::fork();
    if (child == 0) {
        const int user = ::open(userPath.c_str(), O_RDONLY);
        const int mnt = ::open(mntPath.c_str(), O_RDONLY);
        // Joining one's own user namespace fails; that is the root case.
        if (user >= 0)
            (void)::setns(user, CLONE_NEWUSER);
        const bool lifted =
            mnt >= 0 && ::setns(mnt, CLONE_NEWNS) == 0 && liftReadOnlyFolder(folder);
        ::_exit(lifted ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Whether this machine lets a test make a folder read-only so.
inline bool readOnlyFoldersAvailable(const std::string& folder) {
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(enterReadOnlyFolder(folder) ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace vantorel::test
