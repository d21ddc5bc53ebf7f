// The shell choice for new sessions, over this machine's files and the password database.
#include "core/ShellPath.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vantorel {

std::string chooseShellPath(const ShellCandidates& c) {
    for (const std::string& path :
         {std::string("/bin/zsh"), c.loginShell, c.environmentShell, std::string("/bin/bash")}) {
        // Only absolute paths: a relative one would resolve against the session's folder.
        if (!path.empty() && path.front() == '/' && c.isExecutable(path))
            return path;
    }
    return "/bin/sh";
}

std::string defaultShellPath() {
    ShellCandidates c;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_shell)
        c.loginShell = pw->pw_shell;
    if (const char* shell = std::getenv("SHELL"))
        c.environmentShell = shell;
    c.isExecutable = [](const std::string& path) { return access(path.c_str(), X_OK) == 0; };
    return chooseShellPath(c);
}

} // namespace vantorel
