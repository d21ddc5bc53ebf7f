// The document text view.
#include "ui/editor/MarkdownTextView.h"

#include "core/VR.h"
#include "ui/theme/CssColor.h"

#include <glibmm/main.h>

namespace vantorel {

namespace {
constexpr int kHorizontalInset = 22;
constexpr int kVerticalInset = 24;
constexpr int kFontSize = 13;
} // namespace

MarkdownTextView::MarkdownTextView(MarkdownTextCoordinator& coordinator,
                                   const std::string& initialText)
    : Gtk::Box(Gtk::Orientation::VERTICAL), coordinator_(coordinator) {
    set_vexpand(true);
    set_hexpand(true);
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::EXTERNAL);
    scroller_.set_vexpand(true);

    view_.set_monospace(true);
    view_.set_wrap_mode(Gtk::WrapMode::WORD_CHAR);
    view_.set_left_margin(kHorizontalInset);
    view_.set_right_margin(kHorizontalInset);
    view_.set_top_margin(kVerticalInset);
    view_.set_bottom_margin(kVerticalInset);
    view_.set_editable(!coordinator.isReadOnly());

    // The background is the view's, under a clear text area: GTK 4.8 paints
    // a text area's own background over all of the text laid out so far, at
    // every step of a long document's layout. Every colour the text draws
    // with is set here, the secondary caret's too, so that the toolkit
    // theme's light and dark variants change nothing in the view: each such
    // change has the whole text laid out again.
    const std::string cursor = cssColor(VR::termCursor());
    css_ = std::make_unique<ScopedCss>(
        *this, "& scrolledwindow, & textview { background-color: " + cssColor(VR::termBg()) +
                   "; }"
                   "& scrolledwindow, & textview, & textview text { color: " +
                   cssColor(VR::termFg()) + "; caret-color: " + cursor +
                   "; -gtk-secondary-caret-color: " + cursor +
                   "; font-family: monospace; font-size: " + std::to_string(kFontSize) +
                   "px; }"
                   "& textview text { background-color: transparent; }"
                   "& textview text selection { background-color: " +
                   cssColor(VR::termSelection()) + "; }");

    auto buffer = view_.get_buffer();
    buffer->set_enable_undo(true);
    // The loaded text is no user change: it cannot be undone and starts no
    // auto-save, so it is in place before the change signal is connected.
    // A large one goes in slice by slice below the priority of drawing, so
    // the window keeps answering; the start of the document shows at once,
    // and the whole text is filled into a buffer of its own that the view
    // takes over once it is complete.
    pending_ = initialText;
    const bool large = pending_.size() > kSliceBytes;
    appendSlice(buffer, large ? kFirstShownBytes : kSliceBytes);
    buffer->place_cursor(buffer->begin());
    if (large) {
        view_.set_editable(false);
        filling_ = Gtk::TextBuffer::create(buffer->get_tag_table());
        filling_->set_enable_undo(false);
        pendingOffset_ = 0;
        // The view taking the whole text over tells all of it to the
        // accessibility bus at once: that turn appends no slice.
        loadSlices_ = Glib::signal_idle().connect(
            [this] {
                if (pendingOffset_ < pending_.size()) {
                    appendSlice(filling_);
                    return true;
                }
                showFilled();
                finishLoading();
                return false;
            },
            Glib::PRIORITY_DEFAULT_IDLE);
    } else {
        finishLoading();
    }

    // Leaving the text (to close its tab, say) writes what waits for its
    // auto-save, so a quick close loses nothing.
    // The window keeps a reference to the widget with the keyboard, so the
    // text's widget can outlive this view by a moment: every handler here
    // goes with the view (see the destructor).
    focus_ = Gtk::EventControllerFocus::create();
    connections_ += focus_->signal_leave().connect([this] { coordinator_.flushPending(); });
    view_.add_controller(focus_);

    findBar_.set_child(findEntry_);
    findBar_.set_show_close_button(true);
    connections_ += findEntry_.signal_search_changed().connect([this] { findNext(false); });
    connections_ += findEntry_.signal_activate().connect([this] { findNext(true); });
    connections_ += findEntry_.signal_next_match().connect([this] { findNext(true); });
    connections_ += findEntry_.signal_stop_search().connect([this] {
        findBar_.set_search_mode(false);
        view_.grab_focus();
    });
    shortcuts_ = Gtk::ShortcutController::create();
    shortcuts_->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_f, Gdk::ModifierType::CONTROL_MASK),
        Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
            findBar_.set_search_mode(true);
            findEntry_.grab_focus();
            return true;
        })));
    // Ctrl+S saves the document in front at once, as Ctrl+Shift+S does; in a
    // terminal it stays the shell's. Only a shown document takes it: a key
    // meant for the one in front never saves one behind it.
    shortcuts_->add_shortcut(Gtk::Shortcut::create(
        Gtk::KeyvalTrigger::create(GDK_KEY_s, Gdk::ModifierType::CONTROL_MASK),
        Gtk::CallbackAction::create([this](Gtk::Widget&, const Glib::VariantBase&) {
            if (!view_.is_drawable())
                return false;
            coordinator_.saveCommand();
            return true;
        })));
    add_controller(shortcuts_);

    scroller_.set_child(view_);
    append(findBar_);
    append(scroller_);
}

bool MarkdownTextView::appendSlice(const Glib::RefPtr<Gtk::TextBuffer>& buffer, size_t bytes) {
    size_t end = pendingOffset_ + bytes;
    if (end >= pending_.size()) {
        end = pending_.size();
    } else {
        // After a line feed when there is one in the slice, else on a
        // character's first byte.
        const size_t feed = pending_.rfind('\n', end - 1);
        if (feed != std::string::npos && feed >= pendingOffset_)
            end = feed + 1;
        else
            while (end > pendingOffset_ &&
                   (static_cast<unsigned char>(pending_[end]) & 0xc0) == 0x80)
                --end;
    }
    buffer->begin_irreversible_action();
    auto at = buffer->end();
    buffer->insert(at, pending_.data() + pendingOffset_, pending_.data() + end);
    buffer->end_irreversible_action();
    pendingOffset_ = end;
    return pendingOffset_ < pending_.size();
}

void MarkdownTextView::showFilled() {
    // The start was shown read-only: the reader may have scrolled in it,
    // but no text has changed. The new layout does not know the heights of
    // the lines above until it has measured them, so the place it scrolls
    // to is near the one left, not exactly on it.
    Gdk::Rectangle visible;
    view_.get_visible_rect(visible);
    Gtk::TextIter top;
    int lineTop = 0;
    view_.get_line_at_y(top, visible.get_y(), lineTop);
    const int line = top.get_line();
    auto filled = std::exchange(filling_, {});
    filled->set_enable_undo(true);
    filled->place_cursor(filled->begin());
    // Before the view takes the text: a change of it lays out every line
    // again.
    view_.set_editable(!coordinator_.isReadOnly());
    view_.set_buffer(filled);
    if (line > 0) {
        auto mark = filled->create_mark(filled->get_iter_at_line(line));
        view_.scroll_to(mark, 0, 0, 0);
        filled->delete_mark(mark);
    }
}

void MarkdownTextView::finishLoading() {
    pending_ = std::string();
    pendingOffset_ = 0;
    view_.set_editable(!coordinator_.isReadOnly());
    auto buffer = view_.get_buffer();
    changed_ = buffer->signal_changed().connect([this] { coordinator_.textDidChange(); });
    connections_ += changed_;

    coordinator_.setTextSource([buffer] { return std::string(buffer->get_text(true)); });
    // A reload shows the file as it is: no user change, nothing to undo into.
    coordinator_.setTextSink([this, buffer](const std::string& text) {
        changed_.block();
        buffer->begin_irreversible_action();
        buffer->set_text(text);
        buffer->end_irreversible_action();
        buffer->place_cursor(buffer->begin());
        changed_.unblock();
    });
}

void MarkdownTextView::findNext(bool afterSelection) {
    const Glib::ustring query = findEntry_.get_text();
    auto buffer = view_.get_buffer();
    if (query.empty())
        return;
    Gtk::TextIter selStart, selEnd;
    buffer->get_selection_bounds(selStart, selEnd);
    Gtk::TextIter from = afterSelection ? selEnd : selStart;
    Gtk::TextIter matchStart, matchEnd;
    const auto flags = Gtk::TextSearchFlags::CASE_INSENSITIVE;
    if (!from.forward_search(query, flags, matchStart, matchEnd) &&
        !buffer->begin().forward_search(query, flags, matchStart, matchEnd))
        return;
    buffer->select_range(matchStart, matchEnd);
    view_.scroll_to(matchStart);
}

MarkdownTextView::~MarkdownTextView() {
    loadSlices_.disconnect();
    connections_.clear();
    view_.remove_controller(focus_);
    remove_controller(shortcuts_);
    coordinator_.flushPending();
    coordinator_.setTextSource({});
    coordinator_.setTextSink({});
}

} // namespace vantorel
