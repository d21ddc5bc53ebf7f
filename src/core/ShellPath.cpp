// The shell choice for new sessions, over this machine's files and the password database.
#include "core/ShellPath.h"

#include "platform/FileIO.h"

#include <cstdlib>
#include <pwd.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace vantorel {

namespace {
constexpr const char* kEtcShells = "/etc/shells";
// Upper limit in bytes passed to FileIO::readRegularFile when reading /etc/shells.
constexpr size_t kMaxEtcShellsBytes = 64 * 1024;
} // namespace

std::string chooseShellPath(const ShellCandidates& c) {
    // Candidates are tried in this order and the first that qualifies wins: with no configured
    // shell, no /bin/zsh and an executable login shell "/usr/bin/fish", the result is
    // "/usr/bin/fish" even when $SHELL names another shell.
    for (const std::string& path : {c.configuredShell, std::string("/bin/zsh"), c.loginShell,
                                    c.environmentShell, std::string("/bin/bash")}) {
        // Only absolute paths: a relative one would resolve against the session's folder.
        if (!path.empty() && path.front() == '/' && c.isExecutable(path))
            return path;
    }
    // Reached when no candidate qualifies; this fallback is returned without an executable check.
    return "/bin/sh";
}

std::string defaultShellPath(const std::string& configuredShell) {
    ShellCandidates c;
    c.configuredShell = configuredShell;
    // getpwuid returns null for a user missing from the database, and pw_shell is checked too, so
    // loginShell stays empty in either case.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell)
        c.loginShell = pw->pw_shell;
    if (const char* shell = std::getenv("SHELL"))
        c.environmentShell = shell;
    // access with X_OK tests execute permission with the process's real user and group ids.
    c.isExecutable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
    return chooseShellPath(c);
}

std::vector<std::string>
installedShells(const std::string& etcShells,
                const std::function<std::optional<std::string>(const std::string&)>& resolve) {
    std::vector<std::string> shells;
    std::set<std::string> files;
    std::istringstream lines(etcShells);
    std::string line;
    while (std::getline(lines, line)) {
        const auto start = line.find_first_not_of(" \t");
        // Leading spaces and tabs are skipped first, so an indented "  /bin/bash" is still taken;
        // a line whose first visible character is '#' or anything but '/' is dropped.
        if (start == std::string::npos || line[start] != '/')
            continue; // blank, comment or not an absolute path
        // Cannot be npos because a '/' was found; trailing spaces, tabs and a carriage return are
        // trimmed, so "/bin/bash \r" from a CRLF file yields "/bin/bash".
        const auto end = line.find_last_not_of(" \t\r");
        const std::string path = line.substr(start, end - start + 1);
        const auto file = resolve(path);
        // Duplicates are judged by resolved file, not listed name, so the second name of an
        // already-seen file is skipped and the first listed name is kept.
        if (file && files.insert(*file).second)
            shells.push_back(path);
    }
    return shells;
}

std::vector<std::string> installedShells() {
    std::string text;
    if (auto read = FileIO::readRegularFile(kEtcShells, kMaxEtcShellsBytes))
        text = *read;
    auto shells = installedShells(text, [](const std::string& path) -> std::optional<std::string> {
        if (access(path.c_str(), X_OK) != 0)
            return std::nullopt;
        // With a null buffer, realpath allocates the result with malloc, which is why it is copied
        // and then freed.
        char* real = realpath(path.c_str(), nullptr);
        if (!real)
            return std::nullopt;
        std::string resolved(real);
        std::free(real);
        return resolved;
    });
    // An unreadable or empty /etc/shells also ends here, giving a one-element list.
    if (shells.empty())
        shells.push_back(defaultShellPath());
    return shells;
}

} // namespace vantorel
