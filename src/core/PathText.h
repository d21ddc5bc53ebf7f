// Paths as the user reads them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel {

// The path with a leading home-folder path shown as "~". A plain text prefix
// test: "/home/meX/y" under home "/home/me" becomes "~X/y".
std::string shortenedWithTilde(const std::string& path);

// A path as a notice or an error text names it inside a sentence: under
// home with "~", each control and direction control written as its code and
// each byte that is not UTF-8 as its value, marked (MarkedPaths) so that
// the sentence reads right wherever it goes: textOnScreen for a window, the
// log by itself (VRLog writes the path whole and plain). A sentence holding
// one never reaches a label, the clipboard or a file as it is.
std::string pathInSentence(const std::string& path, size_t maxCharacters = 0);

// The text as a window shows it: each path named with pathInSentence
// shortened in its middle past its maxCharacters, and set apart from the
// words around it (FSI ... PDI) only when it holds text that could move
// them: the invisible marks would otherwise ride along with every copy of a
// plain path. Text naming no path comes back as it is.
std::string textOnScreen(std::string_view text);

// "~" or "~/..." expanded against the home folder; other paths unchanged.
std::string expandTilde(const std::string& path);

} // namespace vantorel
