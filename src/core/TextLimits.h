// Length limits counted in user-perceived characters (grapheme clusters).
#pragma once

#include <cstddef>
#include <string>

namespace vantorel {

// The first `count` grapheme clusters of a UTF-8 text; the whole text when it
// has no more. A cluster such as a flag or an accented letter is never split.
std::string prefixGraphemes(const std::string& utf8, size_t count);

// The text kept whole up to `count` grapheme clusters; past that its first
// and last clusters around "…", `count` in all with it, so that both the
// start and the end of a long name still show.
std::string middleShortenedGraphemes(const std::string& utf8, size_t count);

} // namespace vantorel
