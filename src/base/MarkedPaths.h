// Paths named inside a message (a notice, an error carried in a Result),
// marked so that each place the message reaches writes them its own way:
// a window shortens a long one and sets it apart from the words around it,
// the log keeps it whole and plain, so that a path copied or searched from
// the log is the file's real name.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace vantorel {

class MarkedPaths {
  public:
    // Unicode noncharacters, kept for a program's own use and never meant to
    // be interchanged. A mark is kOpen, the window's bound in decimal, ':',
    // the path, kClose; a path holding either character has it written as
    // its code, so only marks hold them.
    static constexpr std::string_view kOpen = "\uFDD0";
    static constexpr std::string_view kClose = "\uFDD1";

    // The path, as it reads (its controls written as codes), marked for a
    // message; a window shortens it in its middle past maxCharacters (0:
    // never).
    static std::string marked(std::string_view path, size_t maxCharacters);

    // Whether the text holds either mark character, whole mark or not.
    static bool holdsMarks(std::string_view text);

    // What one place writes for a marked path.
    using Form = std::function<std::string(std::string_view path, size_t maxCharacters)>;
    // The text with each marked path replaced by what `form` gives for it,
    // and any mark character outside a whole mark written as its code: no
    // mark character is ever left in it.
    static std::string rendered(std::string_view text, const Form& form);

    // The text as the log keeps it: each marked path whole, as it reads.
    static std::string forLog(std::string_view text);
};

} // namespace vantorel
