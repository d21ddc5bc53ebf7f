// UI test helper: a stand-in `claude` that a login shell in the sealed home
// finds first on PATH.
#pragma once

#include "support/TempHome.h"

#include <sys/stat.h>

#include <string>

namespace vantorel::test {

// Writes `script` as `bin`/claude and puts `bin` first on PATH through the
// login profiles: the system profile resets PATH, so the environment alone
// would not reach the shell.
inline void putClaudeOnLoginPath(const std::string& home, const std::string& bin,
                                 const std::string& script) {
    writeFile(bin + "/claude", script);
    ::chmod((bin + "/claude").c_str(), 0755);
    writeFile(home + "/.profile", "PATH='" + bin + "':$PATH\n");
    writeFile(home + "/.zprofile", "PATH='" + bin + "':$PATH\n");
}

} // namespace vantorel::test
