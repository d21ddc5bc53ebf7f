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

    // The text with each invisible direction control (the embeddings,
    // overrides, isolates, their pops and the three direction marks) written
    // as its code point, "<U+202E>", the way code review tools show them: an
    // isolate keeps an override from reaching the text beside a name, but
    // only showing it keeps the name itself from reading backwards. The code
    // form names the very character, is plain ASCII that every skin's font
    // draws, and its letters make it one left-to-right run. Right-to-left
    // letters stay as they are and still read right to left.
    static std::string visibleControls(std::string_view utf8);
    // The text without its direction controls, for a place too small for
    // a mark: a tile's two initials.
    static std::string withoutControls(std::string_view utf8);
    // The text with its direction controls shown (visibleControls), then
    // between FSI and PDI when it still holds a right-to-left letter or
    // digit, so that it is laid out in the direction of its first strong
    // letter without moving the text around it; there each mark's code,
    // and each code the text already holds (TypedText::visible's "<U+001B>"
    // and "<0xFF>"), is an LRI-PDI isolate of its own, so it reads left to
    // right as one piece.
    // An LRM goes first: Pango takes a label's direction from its first
    // strong character without skipping isolates, so a name opening a
    // label with a right-to-left letter would turn the whole label around.
    // Text with neither (plain left-to-right text, as nearly every name is)
    // comes back as it is. For labels only: never for an editable field, a
    // file or the log.
    static std::string isolate(std::string_view utf8);
    // A path with its controls shown and each piece between slashes isolated
    // on its own, so the slashes and the other pieces stay in place; one LRM
    // first. A path whose controls are already codes reads the same.
    static std::string isolatePath(std::string_view path);
    // Whether the text holds a right-to-left letter or digit, or an explicit
    // direction mark, embedding, override or isolate.
    static bool movesText(std::string_view utf8);
};

} // namespace vantorel
