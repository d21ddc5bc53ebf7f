// A notice strip line: its text and its count.
#include "ui/shell/NoticeLineRow.h"

#include "core/BidiIsolation.h"
#include "core/PathText.h"
#include "core/TextLimits.h"

#include <gdkmm/clipboard.h>

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <unordered_set>

namespace vantorel {

namespace {
constexpr int kTextCountSpacing = 6;

// The middle button pastes a label's selection through the toolkit's own
// provider, which hands out the label's text with its marks. Putting
// another provider in its place would take the selection away (the label
// drops it once the provider is not the clipboard's), so the provider's
// class is given a reading of the value that takes the marks out, for the
// providers of notice lines alone; every other one reads as before.
using GetValue = gboolean (*)(GdkContentProvider*, GValue*, GError**);
GetValue toolkitGetValue = nullptr;

std::unordered_set<GdkContentProvider*>& noticeProviders() {
    static std::unordered_set<GdkContentProvider*> providers;
    return providers;
}

gboolean valueAsRead(GdkContentProvider* provider, GValue* value, GError** error) {
    if (!toolkitGetValue(provider, value, error))
        return FALSE;
    if (G_VALUE_HOLDS_STRING(value) && noticeProviders().contains(provider))
        if (const char* text = g_value_get_string(value))
            g_value_set_string(value, BidiIsolation::withoutControls(text).c_str());
    return TRUE;
}

void readAsRead(GdkContentProvider* provider) {
    auto* type = GDK_CONTENT_PROVIDER_GET_CLASS(provider);
    if (type->get_value != valueAsRead) {
        // One class only: a second would need its own reading kept.
        if (toolkitGetValue)
            return;
        toolkitGetValue = type->get_value;
        type->get_value = valueAsRead;
    }
    noticeProviders().insert(provider);
}

// File names need not be UTF-8; the label takes nothing else. A path the
// line names (a store's own notice comes here as the store wrote it) is
// shortened and set apart as the window shows it.
std::string displayable(const std::string& line) {
    const std::string shown = textOnScreen(line);
    gchar* valid = g_utf8_make_valid(shown.c_str(), static_cast<gssize>(shown.size()));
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
    primary_ =
        GDK_CLIPBOARD(g_object_ref(gtk_widget_get_primary_clipboard(GTK_WIDGET(text_.gobj()))));
    primaryChanged_ =
        g_signal_connect(primary_, "changed", G_CALLBACK(&NoticeLineRow::onPrimaryChanged), this);
    append(text_);
    // At the row's end, level with its first line.
    count_.add_css_class("vr-notice-count");
    count_.set_valign(Gtk::Align::START);
    count_.set_visible(false);
    append(count_);
}

NoticeLineRow::~NoticeLineRow() {
    g_signal_handler_disconnect(primary_, primaryChanged_);
    g_object_unref(primary_);
    // Before the label and its provider go: another may take its address.
    if (provider_)
        noticeProviders().erase(provider_);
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

// The label offers its selection on the primary clipboard as soon as it
// has one; only the label with the keyboard can have just selected.
void NoticeLineRow::onPrimaryChanged(GdkClipboard* clipboard, NoticeLineRow* row) {
    GdkContentProvider* content = gdk_clipboard_get_content(clipboard);
    if (!content || content == row->provider_ || !row->text_.is_focus() ||
        row->selectedText().empty())
        return;
    if (row->provider_)
        noticeProviders().erase(row->provider_);
    row->provider_ = content;
    readAsRead(content);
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
