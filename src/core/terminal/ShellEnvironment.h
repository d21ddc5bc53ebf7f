// The environment a terminal's child shell starts with: the whole list is
// built here because the terminal is told not to merge in our own.
#pragma once

#include <string>
#include <vector>

namespace vantorel {

class ShellEnvironment {
  public:
    // Variables Claude Code sets in shells it runs; a shell of ours must not
    // look like one started from inside Claude Code.
    static const std::vector<std::string>& removedVariables();

    // parent: KEY=VALUE entries (the application's own environment); entries
    // without "=" are dropped. TERM, COLORTERM, LANG and HOME are replaced,
    // the removed variables dropped, every other entry kept once (the first).
    static std::vector<std::string> build(const std::vector<std::string>& parent,
                                          const std::string& home, const std::string& lang);

    // build() over this process's environment, the home folder and preferredLang().
    static std::vector<std::string> current();

    // "en_US.UTF-8" when that locale is installed, else "C.UTF-8".
    static std::string preferredLang();
    static bool localeInstalled(const std::string& name);
};

} // namespace vantorel
