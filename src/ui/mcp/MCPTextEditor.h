// The plain-text box MCP server JSON is pasted into: monospaced, in the
// terminal colours, with a dimmed example while it is empty.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/mcp/views/MCPTextEditorState.h"

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <sigc++/signal.h>

namespace vantorel {

class MCPTextEditor : public Gtk::Overlay {
  public:
    MCPTextEditor(const std::string& placeholder, const std::string& text = {});

    // The text the host sees: empty while the example shows.
    const std::string& text() const { return state_.text(); }
    void setText(const std::string& text);
    bool isShowingPlaceholder() const { return state_.isShowingPlaceholder(); }
    // Whether the example is drawn now (it keeps its place while faded out).
    bool isPlaceholderDrawn() const { return placeholder_.get_opacity() > 0; }
    Gtk::TextView& textView() { return view_; }

    // Emitted with each change of text() made by the user.
    sigc::signal<void(const std::string&)>& signalTextChanged() { return textChanged_; }

  private:
    void showContent(const std::string& content);
    void showPlaceholder(bool show);
    // Paints the box; its colours are named, so a switch needs no repaint.
    void restyle();
    std::string content() const;

    MCPTextEditorState state_;
    Gtk::ScrolledWindow scroller_;
    Gtk::TextView view_;
    Gtk::Label placeholder_;
    bool applying_ = false;
    sigc::signal<void(const std::string&)> textChanged_;
    ConnectionHolder connections_;
};

} // namespace vantorel
