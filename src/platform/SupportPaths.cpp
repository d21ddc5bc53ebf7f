// Support-folder locations from HOME and XDG, read afresh on every call.
#include "platform/SupportPaths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

// An unset or relative value counts as absent, so XDG_DATA_HOME=data falls back to the default.
std::string envAbsolute(const char* name) {
    const char* v = std::getenv(name);
    if (v && v[0] == '/')
        return v;
    return {};
}

} // namespace

std::string SupportPaths::homeDirectory() {
    if (auto home = envAbsolute("HOME"); !home.empty()) {
        // Trailing slashes are trimmed, but a lone "/" is kept: "/home/u//" becomes "/home/u", and
        // "/" stays "/".
        while (home.size() > 1 && home.back() == '/')
            home.pop_back();
        return home;
    }
    // This is reached only when HOME is unset or relative; the password database comes next, and
    // "/" is the last resort.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::string SupportPaths::dataHome() {
    if (auto v = envAbsolute("XDG_DATA_HOME"); !v.empty())
        return v;
    return homeDirectory() + "/.local/share";
}

std::string SupportPaths::configHome() {
    if (auto v = envAbsolute("XDG_CONFIG_HOME"); !v.empty())
        return v;
    return homeDirectory() + "/.config";
}

std::string SupportPaths::supportFolder() { return dataHome() + "/" + kAppId; }

std::string SupportPaths::ensureSupportFolder() {
    const std::string target = supportFolder();
    // mkdir -p, one component at a time; an existing non-folder is a failure.
    for (size_t pos = 1; pos != std::string::npos;) {
        // Each pass takes the prefix up to the next slash: "/h/u/dev.vantorel" gives "/h", then
        // "/h/u", then the whole path once find returns npos, which ends the loop.
        pos = target.find('/', pos + 1);
        const std::string part = target.substr(0, pos);
        // EEXIST passes even when the existing entry is a file, so only the stat below detects a
        // target that is not a folder.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return "The folder \"" + part + "\" could not be created: " + std::strerror(errno);
    }
    struct stat st {};
    if (stat(target.c_str(), &st) != 0)
        return "The folder \"" + target + "\" could not be created: " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return "The file \"" + target + "\" is not a folder.";
    return {};
}

} // namespace vantorel
