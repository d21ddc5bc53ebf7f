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
    // The example is drawn over the empty view, never put into it, so text
    // equal to it can only be the user's own paste: it stays.
    if (!UnicodeText::isBlank(content))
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
