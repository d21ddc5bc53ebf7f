// The document text view.
#include "ui/editor/MarkdownTextView.h"

#include "core/VR.h"

#include <gtkmm/eventcontrollerfocus.h>

namespace vantorel {

namespace {
constexpr int kHorizontalInset = 22;
constexpr int kVerticalInset = 24;
constexpr int kFontSize = 13;
} // namespace

MarkdownTextView::MarkdownTextView(MarkdownTextCoordinator& coordinator,
                                   const std::string& initialText)
    : coordinator_(coordinator) {
    set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    set_vexpand(true);
    set_hexpand(true);

    view_.set_monospace(true);
    view_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    view_.set_left_margin(kHorizontalInset);
    view_.set_right_margin(kHorizontalInset);
    view_.set_top_margin(kVerticalInset);
    view_.set_bottom_margin(kVerticalInset);
    view_.set_editable(!coordinator.isReadOnly());

    using C = ScopedCss;
    css_ = std::make_unique<ScopedCss>(
        *this, "&, & textview, & textview text { background-color: " + C::color(VR::termBg()) +
                   "; color: " + C::color(VR::termFg()) +
                   "; caret-color: " + C::color(VR::termCursor()) +
                   "; font-family: monospace; font-size: " + std::to_string(kFontSize) +
                   "pt; }"
                   "& textview text selection { background-color: " +
                   C::color(VR::termSelection()) + "; }");

    auto buffer = view_.get_buffer();
    buffer->set_enable_undo(true);
    // The loaded text is no user change: it cannot be undone and starts no
    // auto-save, so it is in place before the change signal is connected.
    buffer->begin_irreversible_action();
    buffer->set_text(initialText);
    buffer->end_irreversible_action();
    buffer->place_cursor(buffer->begin());
    buffer->signal_changed().connect([this] { coordinator_.textDidChange(); });

    coordinator_.setTextSource([buffer] { return std::string(buffer->get_text(true)); });

    // Leaving the text (to close its tab, say) writes what waits for its
    // auto-save, so a quick close loses nothing.
    auto focus = Gtk::EventControllerFocus::create();
    focus->signal_leave().connect([this] { coordinator_.flushPending(); });
    view_.add_controller(focus);

    set_child(view_);
}

MarkdownTextView::~MarkdownTextView() {
    coordinator_.flushPending();
    coordinator_.setTextSource({});
}

} // namespace vantorel
