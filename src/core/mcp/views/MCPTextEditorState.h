// The paste box's content states: the dimmed example while nothing is typed,
// the user's text otherwise, and which text the host sees.
#pragma once

#include <string>

namespace vantorel {

class MCPTextEditorState {
  public:
    MCPTextEditorState(std::string placeholder, const std::string& initialText);

    bool isShowingPlaceholder() const { return showingPlaceholder_; }
    // What the host sees: empty while the placeholder shows.
    const std::string& text() const { return text_; }
    const std::string& placeholder() const { return placeholder_; }

    // The user starts editing: the example goes away.
    void beginEditing();
    // The view's whole content after an edit; returns whether the host's
    // text changed. Typing while the example shows counts as editing.
    bool contentChanged(const std::string& content);
    // The user leaves the field. Returns true when the view must be emptied
    // and the example shown again: nothing but blanks (Unicode ones too), or
    // the example itself, both with the blanks at their ends left out.
    bool endEditing(const std::string& content);
    // The host set its text. Returns true when the view must show the new
    // value (the example again for an empty one); false when they agree.
    bool setFromHost(const std::string& value);

  private:
    std::string placeholder_;
    std::string text_;
    bool showingPlaceholder_ = true;
};

} // namespace vantorel
