// Which shell a new session runs.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct ShellCandidates {
    std::string loginShell;       // from the password database; empty when unknown
    std::string environmentShell; // $SHELL; empty when unset
    std::function<bool(const std::string&)> isExecutable;
    std::string configuredShell; // the Default Shell setting; empty for none
};

// The configured shell when it exists, else "/bin/zsh" when it exists, else
// the login shell, else $SHELL, else "/bin/bash", else "/bin/sh" (default
// Debian installs no zsh).
std::string chooseShellPath(const ShellCandidates& candidates);

// The rule above over this machine and user.
std::string defaultShellPath(const std::string& configuredShell = {});

// The shells listed in the text of /etc/shells that exist here, in its
// order. resolve gives a listed path's real file when it is an executable,
// else nothing; two names of one file (/bin/bash and /usr/bin/bash on a
// merged /usr, rbash linked to bash) are offered once, by the first name.
std::vector<std::string>
installedShells(const std::string& etcShells,
                const std::function<std::optional<std::string>(const std::string&)>& resolve);
// The list above over this machine; the default shell alone when
// /etc/shells names none that exists.
std::vector<std::string> installedShells();

} // namespace vantorel
