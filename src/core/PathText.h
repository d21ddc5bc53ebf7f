// Paths as the user reads them.
#pragma once

#include <cstddef>
#include <string>

namespace vantorel {

// The path with a leading home-folder path shown as "~". A plain text prefix
// test: "/home/meX/y" under home "/home/me" becomes "~X/y".
std::string shortenedWithTilde(const std::string& path);

// A path as a notice names it inside a sentence: under home with "~", each
// control written as its code and each byte that is not UTF-8 as its value,
// shortened in its middle past maxCharacters (0: never). It is set apart
// from the words around it (FSI ... PDI) only when it holds text that could
// move them: the invisible marks would otherwise ride along with every copy
// of a plain path.
std::string pathInSentence(const std::string& path, size_t maxCharacters = 0);

// "~" or "~/..." expanded against the home folder; other paths unchanged.
std::string expandTilde(const std::string& path);

} // namespace vantorel
