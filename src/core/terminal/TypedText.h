// The one guard for outside text (a dropped path, a vantorel:// folder, a
// start folder) before it is typed into a shell or shown by a terminal.
#pragma once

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
};

} // namespace vantorel
