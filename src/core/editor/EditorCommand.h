// The document editor's command-bar commands and their key texts.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

enum class EditorCommand { rename, write, remove };

struct EditorCommandKey {
    std::string_view text;
    EditorCommand command;
};

// In the order the command bar shows them.
inline constexpr std::array<EditorCommandKey, 3> kEditorCommandKeys{{
    {":rn", EditorCommand::rename},
    {":w", EditorCommand::write},
    {":rm", EditorCommand::remove},
}};

// The command a typed text names; blanks around it are ignored.
std::optional<EditorCommand> parseEditorCommand(std::string_view text);

} // namespace vantorel
