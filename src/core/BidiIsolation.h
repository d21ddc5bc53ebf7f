// Names from files and peers inside labels: a name holding direction marks
// (U+202E turns "evil" into "live") must neither turn itself around nor the
// text beside it.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

class BidiIsolation {
  public:
    static constexpr std::string_view kLeftToRightMark = "\u200e";
    static constexpr std::string_view kFirstStrongIsolate = "\u2068";
    static constexpr std::string_view kPopDirectionalIsolate = "\u2069";

    // The text between FSI and PDI, its own isolates balanced so that only
    // the closing PDI ends the run: whatever the text holds takes effect
    // inside it alone, and the text is laid out in the direction of its
    // first strong letter. An LRM goes first: Pango takes a label's
    // direction from its first strong character without skipping isolates,
    // so a name opening a label with an override or a right-to-left letter
    // would turn the whole label around. Text with no character that moves
    // text (plain left-to-right text, as nearly every name is) comes back
    // as it is. For labels only: never for an editable field or a file.
    static std::string isolate(std::string_view utf8);
    // A path with each piece between slashes isolated on its own, so the
    // slashes and the other pieces stay in place; one LRM first.
    static std::string isolatePath(std::string_view path);
    // Whether the text holds a right-to-left letter or digit, or an explicit
    // direction mark, embedding, override or isolate.
    static bool movesText(std::string_view utf8);
};

} // namespace vantorel
