// Command-bar parsing.
#include "core/editor/EditorCommand.h"

namespace vantorel {

std::optional<EditorCommand> parseEditorCommand(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text names no command.
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims both ends, so "  :w\n" becomes ":w". The match is exact and case-sensitive: ":W" or
    // ":w!" give nothing.
    text = text.substr(first, text.find_last_not_of(blanks) - first + 1);
    for (const auto& key : kEditorCommandKeys)
        if (key.text == text)
            return key.command;
    return std::nullopt;
}

} // namespace vantorel
