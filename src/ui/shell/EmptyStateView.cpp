// The stage's empty-state placeholder.
#include "ui/shell/EmptyStateView.h"

namespace vantorel {

namespace {
constexpr int kSymbolSize = 40;
constexpr int kSpacing = 16;
} // namespace

// The title and hint get their texts at construction. The three parts are plain members, so they
// live as long as the view does.
EmptyStateView::EmptyStateView()
    : Gtk::Box(Gtk::Orientation::VERTICAL, kSpacing), title_(kTitle), hint_(kHint) {
    add_css_class("empty-state");
    set_halign(Gtk::Align::CENTER);
    // Centred both ways within whatever space the stage gives it.
    set_valign(Gtk::Align::CENTER);
    symbol_.set_from_icon_name("utilities-terminal-symbolic");
    symbol_.set_pixel_size(kSymbolSize);
    symbol_.add_css_class("empty-state-symbol");
    title_.add_css_class("empty-state-title");
    hint_.add_css_class("empty-state-hint");
    // Stacked in this order: symbol, title, hint.
    append(symbol_);
    append(title_);
    append(hint_);
}

} // namespace vantorel
