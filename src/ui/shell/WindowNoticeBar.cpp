// Notice strip layout.
#include "ui/shell/WindowNoticeBar.h"

#include "core/TextLimits.h"
#include "ui/theme/SymbolIcons.h"

#include <glib.h>
#include <gtkmm/image.h>

namespace vantorel {

namespace {
constexpr int kSpacing = 10;

// File names need not be UTF-8; the label takes nothing else.
std::string displayable(const std::string& line) {
    gchar* valid = g_utf8_make_valid(line.c_str(), static_cast<gssize>(line.size()));
    std::string out = prefixGraphemes(valid, WindowNoticeBar::kMaxCharacters);
    g_free(valid);
    return out;
}
} // namespace

// Drawn by the window's style sheet, with the toolkit's own button: a
// themed frame measures at one size only, and the wrapped text beside it
// asks for its height at each width.
WindowNoticeBar::WindowNoticeBar() : Gtk::Box(Gtk::Orientation::HORIZONTAL, kSpacing) {
    add_css_class("vr-notice-bar");
    set_visible(false);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName("exclamationmark.triangle.fill"));
    icon->add_css_class("vr-notice-icon");
    icon->set_valign(Gtk::Align::START);
    append(*icon);
    text_.add_css_class("vr-notice-text");
    text_.set_wrap(true);
    text_.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
    text_.set_xalign(0);
    text_.set_hexpand(true);
    // The moved-aside path is there to be copied.
    text_.set_selectable(true);
    append(text_);
    dismiss_.add_css_class("vr-notice-dismiss");
    dismiss_.signal_clicked().connect(sigc::mem_fun(*this, &WindowNoticeBar::dismiss));
    // Centred by a box of its own: GTK 4.8 gives a button centred in a row
    // beside wrapped text more height at a great width than at none, which
    // it reports as a critical on every layout.
    auto* centred = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL);
    centred->set_valign(Gtk::Align::CENTER);
    centred->append(dismiss_);
    append(*centred);
}

void WindowNoticeBar::addLine(const std::string& line) {
    const std::string shown = text_.get_text();
    text_.set_text(displayable(shown.empty() ? line : shown + "\n" + line));
    set_visible(true);
}

void WindowNoticeBar::dismiss() {
    set_visible(false);
    text_.set_text("");
}

} // namespace vantorel
