// The one guard for outside text (a dropped path, a vantorel:// folder, a
// start folder) before it is typed into a shell or shown by a terminal.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

class TypedText {
  public:
    // False when the text could do more than show its own characters once it
    // reaches a terminal or a shell's line editor: C0 controls (line feed,
    // Ctrl-U, escape ...), DEL, the C1 controls U+0080..U+009F (a terminal
    // reads U+009D as OSC and U+009B as CSI) and bytes that are not valid
    // UTF-8 (a terminal may decode them into anything). Quoting does not
    // help: the line discipline acts before any shell parses the line.
    static bool isSafe(std::string_view text);
    // The text with each control isSafe refuses written as its code point
    // ("<U+001B>") and each byte that is not UTF-8 as its value ("<0xFF>"),
    // the form BidiIsolation gives direction controls: a refused name told
    // to the user shows what it holds and can act on nothing.
    static std::string visible(std::string_view text);
};

} // namespace vantorel
