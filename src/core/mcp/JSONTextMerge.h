// Lays out a changed JSON value so that every part the change left equal
// keeps the text it had: a number written 1E+2, -0 or 1.10 stays so, which
// no round trip through values does.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace vantorel {

class JSONTextMerge {
  public:
    // A value's text as a file holds it, and how many containers enclose it there.
    struct Spelling {
        std::string text;
        int depth = 0;
    };

    // The text of `next` as a value `depth` containers deep, made from
    // `old` (a value `oldDepth` deep, text JSONTextEdit::validate accepts):
    // wherever `next` equals old's value (the whole, a member of an object,
    // an element of an array at the same place) old's text is kept, moved to
    // the new depth. Members keep old's order and layout, removed ones go
    // with their separators, new ones follow in `next`'s order; whatever
    // changed is laid out as JSONTextEdit::layout does.
    static std::string merge(std::string_view old, int oldDepth, const nlohmann::json& next,
                             int depth);

    // `text` moved from `from` to `to` containers deep: the blanks that start
    // each line after the first grow or shrink by two per level. Strings
    // hold no raw line break, so only layout changes.
    static std::string reindent(std::string_view text, int from, int to);
};

} // namespace vantorel
