// Content states of the paste box.
#include "core/mcp/views/MCPTextEditorState.h"

namespace vantorel {

namespace {
std::string trimmed(const std::string& s) {
    const char* ws = " \t\n\r\v\f";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
} // namespace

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
    const std::string t = trimmed(content);
    if (!t.empty() && t != trimmed(placeholder_))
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
