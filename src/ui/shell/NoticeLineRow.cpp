// A notice strip line: its text and its count.
#include "ui/shell/NoticeLineRow.h"

#include "core/BidiIsolation.h"
#include "core/TextLimits.h"

#include <gdkmm/clipboard.h>

#include <glib.h>

namespace vantorel {

namespace {
constexpr int kTextCountSpacing = 6;

// File names need not be UTF-8; the label takes nothing else.
std::string displayable(const std::string& line) {
    gchar* valid = g_utf8_make_valid(line.c_str(), static_cast<gssize>(line.size()));
    std::string out = prefixGraphemes(valid, NoticeLineRow::kMaxCharacters);
    g_free(valid);
    return out;
}
} // namespace

NoticeLineRow::NoticeLineRow(const std::string& text)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, kTextCountSpacing) {
    add_css_class("vr-notice-line");
    text_.add_css_class("vr-notice-text");
    text_.set_wrap(true);
    text_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    text_.set_xalign(0);
    // Wrapped text asks for less width than a line of the strip has.
    text_.set_hexpand(true);
    text_.set_selectable(true);
    text_.set_text(displayable(text));
    // Before the toolkit's own copy, which would take the marks along.
    g_signal_connect(text_.gobj(), "copy-clipboard", G_CALLBACK(&NoticeLineRow::onCopy), this);
    append(text_);
    // At the row's end, level with its first line.
    count_.add_css_class("vr-notice-count");
    count_.set_valign(Gtk::Align::START);
    count_.set_visible(false);
    append(count_);
}

void NoticeLineRow::setCount(int count) {
    count_.set_text("(\u00d7" + std::to_string(count) + ")");
    count_.set_visible(count > 1);
}

void NoticeLineRow::onCopy(GtkLabel* label, NoticeLineRow* row) {
    const std::string selected = row->selectedText();
    if (selected.empty())
        return;
    row->get_clipboard()->set_text(BidiIsolation::withoutControls(selected));
    g_signal_stop_emission_by_name(label, "copy-clipboard");
}

std::string NoticeLineRow::selectedText() const {
    int start = 0;
    int end = 0;
    if (!text_.get_selection_bounds(start, end) || start == end)
        return {};
    // Offsets in characters, either way round.
    const Glib::ustring text = text_.get_text();
    const auto from = static_cast<Glib::ustring::size_type>(std::min(start, end));
    const auto to = static_cast<Glib::ustring::size_type>(std::max(start, end));
    return text.substr(from, to - from);
}

std::string NoticeLineRow::shownText() const {
    std::string shown = text_.get_text();
    if (count_.get_visible())
        shown += " " + count_.get_text();
    return shown;
}

} // namespace vantorel
