// Where the settings editors may write: only at or below the user's home
// folder, judged on folder boundaries and on the paths links lead to.
#pragma once

#include <string>

namespace vantorel {

class HomeFolderRule {
  public:
    // Absolute (against the current folder) with ".", ".." and repeated
    // separators resolved as text; no links followed.
    static std::string standardized(const std::string& path);

    // True when `path`, standardised and with every link in it followed
    // (a link at the path itself included), is the home folder or lies
    // below it. "/home/me2/x" is not inside "/home/me".
    static bool allowsWrite(const std::string& path);

    // True when the file a write to `path` lands on (every link followed, as
    // for allowsWrite) is `folder` or lies below it, the folder resolved too.
    static bool resolvesWithin(const std::string& path, const std::string& folder);

    // Where a write to `path` lands: every link in it followed, made absolute.
    static std::string resolvedTarget(const std::string& path);

    // True when `child` equals `folder` or lies below it; both standardised.
    static bool isWithin(const std::string& child, const std::string& folder);

    // The path with a leading home folder (on a folder boundary) shown as "~".
    static std::string abbreviated(const std::string& path);

    // A single file name from a user or a tab: no "/", no "..", no leading "~".
    static bool isSafeFileName(const std::string& name);
};

} // namespace vantorel
