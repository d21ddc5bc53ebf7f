// Paths as the user reads them.
#pragma once

#include <string>

namespace vantorel {

// The path with a leading home-folder path shown as "~". A plain text prefix
// test: "/home/meX/y" under home "/home/me" becomes "~X/y".
std::string shortenedWithTilde(const std::string& path);

// "~" or "~/..." expanded against the home folder; other paths unchanged.
std::string expandTilde(const std::string& path);

} // namespace vantorel
