// Which shell a new session runs.
#pragma once

#include <functional>
#include <string>

namespace vantorel {

struct ShellCandidates {
    std::string loginShell;       // from the password database; empty when unknown
    std::string environmentShell; // $SHELL; empty when unset
    std::function<bool(const std::string&)> isExecutable;
};

// "/bin/zsh" when it exists, else the login shell, else $SHELL, else
// "/bin/bash", else "/bin/sh" (default Debian installs no zsh).
std::string chooseShellPath(const ShellCandidates& candidates);

// The rule above over this machine and user.
std::string defaultShellPath();

} // namespace vantorel
