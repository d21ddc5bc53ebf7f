// Turns a directory reported by a shell (OSC 7 "file://" URL or a plain path)
// into a path the session may adopt, or nothing.
#pragma once

#include <optional>
#include <string>

namespace vantorel {

class DirectoryReport {
  public:
    // "file://host/p%20q" gives "/p q" (escapes decoded once); a text that
    // does not start with "file://", or whose escapes are broken, is returned
    // unchanged. The result is lexically normalised ("." and ".." resolved,
    // repeated and trailing slashes dropped) so that a prefix test on it
    // means what it says.
    static std::string pathFromReport(const std::string& report);

    // Resolves "." and ".." without touching the file system; ".." at the
    // root stays at the root. Relative paths stay relative.
    static std::string lexicallyNormal(const std::string& path);

    // True when the path starts (as text) with the home folder or "/tmp".
    static bool passesLocationTest(const std::string& path, const std::string& home);

    // The whole rule: path, location test against home, existence test.
    static std::optional<std::string> accepted(const std::string& report, const std::string& home);
    // accepted() against the home folder of this moment.
    static std::optional<std::string> accepted(const std::string& report);
};

} // namespace vantorel
