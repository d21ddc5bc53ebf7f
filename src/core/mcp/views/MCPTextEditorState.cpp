// Content states of the paste box.
#include "core/mcp/views/MCPTextEditorState.h"

#include "core/claude/UnicodeText.h"

namespace vantorel {

MCPTextEditorState::MCPTextEditorState(std::string placeholder, const std::string& initialText)
    : placeholder_(std::move(placeholder)), text_(initialText),
      showingPlaceholder_(initialText.empty()) {}

void MCPTextEditorState::beginEditing() {
    showingPlaceholder_ = false;
}

bool MCPTextEditorState::contentChanged(const std::string& content) {
    if (showingPlaceholder_) {
        if (content.empty())
            return false;
        showingPlaceholder_ = false;
    }
    if (content == text_)
        return false;
    text_ = content;
    return true;
}

bool MCPTextEditorState::endEditing(const std::string& content) {
    // The example pasted back as it stands names no server of the user's:
    // left behind, it goes, and the example shows in its place again.
    const auto kept = UnicodeText::trimmed(content);
    if (!kept.empty() && kept != UnicodeText::trimmed(placeholder_))
        return false;
    showingPlaceholder_ = true;
    text_.clear();
    return true;
}

bool MCPTextEditorState::setFromHost(const std::string& value) {
    if (value == text_)
        return false;
    text_ = value;
    showingPlaceholder_ = value.empty();
    return true;
}

} // namespace vantorel
