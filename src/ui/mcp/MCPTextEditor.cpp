// The paste box for MCP server JSON. The example is drawn over the empty text
// rather than put into it, so it can never become the user's content.
#include "ui/mcp/MCPTextEditor.h"

#include "core/VR.h"
#include "ui/mcp/MCPViewStyle.h"
#include "ui/theme/ThemedStyles.h"

#include <gtkmm/eventcontrollerfocus.h>

namespace vantorel {

using MCPViewStyle::css;

MCPTextEditor::MCPTextEditor(const std::string& placeholder, const std::string& text)
    : state_(placeholder, text) {
    ThemedStyles::install();
    view_.set_monospace(true);
    view_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    view_.set_left_margin(8);
    view_.set_right_margin(8);
    view_.set_top_margin(8);
    view_.set_bottom_margin(8);
    view_.set_accepts_tab(false);
    // The box's own colours show through the view and its text area.
    view_.add_css_class("themed-bare");
    // Lines wrap, so nothing scrolls sideways. The box scrolls by wheel and
    // caret without a scroll bar: one coming and going with the pasted text
    // is drawn before the toolkit has placed it.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    scroller_.set_child(view_);
    set_overflow(Gtk::Overflow::HIDDEN);
    set_child(scroller_);

    placeholder_.set_text(placeholder);
    placeholder_.set_xalign(0);
    placeholder_.set_yalign(0);
    placeholder_.set_halign(Gtk::Align::START);
    placeholder_.set_valign(Gtk::Align::START);
    placeholder_.set_margin(8);
    placeholder_.set_can_target(false);
    add_overlay(placeholder_);
    // The box is at least as tall as the example, which is only faded out
    // while text shows, so the box keeps its size either way.
    set_measure_overlay(placeholder_, true);
    set_clip_overlay(placeholder_, true);
    restyle();

    showContent(state_.isShowingPlaceholder() ? std::string() : state_.text());

    // The window keeps a reference to the widget with the keyboard, so the
    // text's widget and its buffer can outlive this editor by a moment: the
    // handlers go with the editor.
    connections_ += view_.get_buffer()->signal_changed().connect([this] {
        if (applying_)
            return;
        const bool changed = state_.contentChanged(content());
        showPlaceholder(state_.isShowingPlaceholder());
        if (changed)
            textChanged_.emit(state_.text());
    });
    auto focus = Gtk::EventControllerFocus::create();
    connections_ += focus->signal_enter().connect([this] {
        state_.beginEditing();
        showPlaceholder(false);
    });
    connections_ += focus->signal_leave().connect([this] {
        const std::string before = state_.text();
        if (state_.endEditing(content()))
            showContent({});
        showPlaceholder(state_.isShowingPlaceholder());
        if (state_.text() != before)
            textChanged_.emit(state_.text());
    });
    view_.add_controller(focus);
}

void MCPTextEditor::setText(const std::string& text) {
    if (!state_.setFromHost(text))
        return;
    showContent(state_.isShowingPlaceholder() ? std::string() : text);
}

void MCPTextEditor::showContent(const std::string& content) {
    applying_ = true;
    view_.get_buffer()->set_text(content);
    applying_ = false;
    showPlaceholder(state_.isShowingPlaceholder());
}

void MCPTextEditor::showPlaceholder(bool show) {
    placeholder_.set_opacity(show ? 1 : 0);
}

void MCPTextEditor::restyle() {
    MCPViewStyle::paint(view_, "font-size: 11px; color: " + css(&VR::termFg) +
                                   "; caret-color: " + css(&VR::termCursor) + ";");
    // On the box itself, not its scrolled window: a rule there reaches the
    // window's undershoot areas too, which then cover the first and last
    // lines with opaque bands.
    MCPViewStyle::paint(*this, "background-color: " + css(&VR::termBg) + "; border: 0.5px solid " +
                                   css(&VR::overlay8) + "; border-radius: 6px;");
    // The box takes the terminal's colours, which a light skin may keep
    // dark: the example is a faded terminal text, not the page's.
    MCPViewStyle::paint(placeholder_, "font-family: monospace; font-size: 11px; color: " +
                                          css(&VR::termFg, 0.45) + ";");
}

std::string MCPTextEditor::content() const {
    return view_.get_buffer()->get_text(true);
}

} // namespace vantorel
