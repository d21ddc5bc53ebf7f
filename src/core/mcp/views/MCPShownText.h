// Server fields as the MCP views show them: a label lays out every
// character it is given, even those its ellipsis hides, so a field of
// megabytes would stall the window. Each shown text is cut first.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantorel {

class MCPShownText {
  public:
    // Characters a one-line field shows; more than the widest card holds.
    static constexpr size_t kLine = 300;
    // Characters of a wrapped message (a failure reason, an error line).
    static constexpr size_t kMessage = 600;
    // Values longer than this many bytes are shown cut in the edit fields,
    // which then keep the stored value instead of editing it.
    static constexpr size_t kEditable = 16 * 1024;

    // The first `count` characters (grapheme clusters) and "…" when the text
    // has more; the work done is bounded by `count`, not by the text.
    static std::string cut(const std::string& text, size_t count = kLine);
    // A field from the file or a peer as a label shows it: cut, its direction
    // controls shown and isolated from the text around it (see
    // BidiIsolation). Never for an edit field, and never for a text that
    // already holds shown names: their isolates would be shown too.
    static std::string field(const std::string& text, size_t count = kLine);
    // A server's name as a label shows it (see field()).
    static std::string name(const std::string& text) { return field(text); }
    // A message holding names and values from files and peers (a failure
    // reason, an error line), as field() at the length of a message.
    static std::string message(const std::string& text) { return field(text, kMessage); }
    // The arguments joined by single spaces as a person reads them, cut
    // like cut(); arguments past the cut are never copied.
    static std::string joined(const std::vector<std::string>& args, size_t count = kLine);
    // Whether an edit field can hold `value` for editing.
    static bool isEditable(const std::string& value) { return value.size() <= kEditable; }
};

} // namespace vantorel
