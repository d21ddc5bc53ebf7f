// The skin selector's widgets; all state and actions live in SkinSelectorModel.
#include "ui/settings/SkinSelectorView.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "ui/theme/CssColor.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedFrame.h"
#include "ui/theme/ThemedStyles.h"

#include <gdkmm/display.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/grid.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/separator.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>

namespace vantorel {

namespace {

// Cards per grid row.
constexpr int kColumns = 3;
// Height in pixels of each card's colour strip; its width follows the card.
constexpr int kSwatchHeight = 28;
constexpr double kCardRadius = 10;
constexpr double kCardBorderWidth = 1.5;
// Opacity of the separator between the mode row and the skin grid.
constexpr double kDividerOpacity = 0.15;

// Builds the selector's CSS from the current theme colours, with every rule scoped under
// .skin-selector; it is called again on each skin change, so the text and accent colours follow
// the theme.
std::string styleSheet() {
    // Scales the purple's own alpha rather than replacing it: a purple at alpha 1 becomes 0.15 at
    // opacity 0.15, and one at 0.8 becomes 0.12.
    const auto purpleAt = [](double opacity) {
        return cssColor(VR::purple().withAlpha(VR::purple().alpha * opacity));
    };
    return ".skin-selector .mode-title { font-size: 11px; font-weight: 500; color: " +
           cssColor(VR::text1()) +
           "; }\n"
           ".skin-selector .mode-switch { background-color: " +
           cssColor(VR::overlay3()) +
           "; border-radius: 8px; }\n"
           ".skin-selector button.mode-button { border-radius: 7px; }\n"
           ".skin-selector button.mode-button.active { background-color: " +
           purpleAt(0.15) +
           "; }\n"
           ".skin-selector .mode-button label { font-size: 10px; font-weight: 500; }\n"
           ".skin-selector .mode-button image { -gtk-icon-size: 9px; }\n"
           ".skin-selector .mode-button label, .skin-selector .mode-button image { color: " +
           cssColor(VR::text2()) +
           "; }\n"
           ".skin-selector .mode-button.active label, .skin-selector .mode-button.active image "
           "{ color: " +
           cssColor(VR::text0()) +
           "; }\n"
           ".skin-selector .card-name { font-size: 11px; font-weight: 600; color: " +
           cssColor(VR::text1()) +
           "; }\n"
           ".skin-selector .card.active .card-name { color: " +
           cssColor(VR::text0()) +
           "; }\n"
           ".skin-selector .card-check { -gtk-icon-size: 9px; color: " +
           cssColor(VR::purple()) +
           "; }\n"
           ".skin-selector .card-description { font-size: 9px; color: " +
           cssColor(VR::text2()) +
           "; }\n"
           ".skin-selector .swatches { border-radius: 6px; }\n";
}

// One sheet for every selector, rewritten from the theme on each change.
void installStyleSheet() {
    // The static provider makes this run once per process: the first call with a display creates
    // and registers the sheet and its change handler, and later calls return at once. With no
    // default display nothing is installed, and a later call tries again.
    static Glib::RefPtr<Gtk::CssProvider> provider;
    const auto display = Gdk::Display::get_default();
    if (provider || !display)
        return;
    // The shared themed sheet is installed first; this sheet is added at a higher priority so its
    // button backgrounds win.
    ThemedStyles::install();
    provider = Gtk::CssProvider::create();
    provider->load_from_data(styleSheet());
    // Above the themed styles' sheet, which strips button backgrounds.
    Gtk::StyleContext::add_provider_for_display(display, provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    // Reloads the same provider from the new theme on each skin change; the provider is static, so
    // the lambda needs no capture.
    SkinManager::shared().signalChanged().connect([] { provider->load_from_data(styleSheet()); });
}

Gtk::Label* label(const std::string& text, const char* cssClass) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->add_css_class(cssClass);
    l->set_xalign(0);
    return l;
}

// The draw function holds its own copy of the colour and fills the whole area; calling this again
// replaces it, which is how updateSwatches repaints one swatch without rebuilding the card.
void paintSwatch(Gtk::DrawingArea& swatch, const RGBA& color) {
    swatch.set_draw_func([color](const Cairo::RefPtr<Cairo::Context>& cr, int, int) {
        cr->set_source_rgba(color.red, color.green, color.blue, color.alpha);
        cr->paint();
    });
}

// Appends one swatch per colour at equal widths and pushes each into swatches in the same order,
// so swatches[i] paints colors[i]; hidden overflow clips them to the strip's rounded corners.
Gtk::Widget* swatchStrip(const std::vector<RGBA>& colors,
                         std::vector<Gtk::DrawingArea*>& swatches) {
    auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL);
    strip->add_css_class("swatches");
    strip->set_homogeneous(true);
    strip->set_overflow(Gtk::Overflow::HIDDEN);
    strip->set_size_request(-1, kSwatchHeight);
    for (const RGBA& color : colors) {
        auto* swatch = Gtk::make_managed<Gtk::DrawingArea>();
        swatch->set_hexpand(true);
        paintSwatch(*swatch, color);
        strip->append(*swatch);
        swatches.push_back(swatch);
    }
    return strip;
}

} // namespace

// Builds the first layout at once, then follows the shared skin manager: a theme change updates
// marks and swatches in place, a new active skin only the marks, and a changed skin list schedules
// a full rebuild.
SkinSelectorView::SkinSelectorView()
    : Gtk::Box(Gtk::Orientation::VERTICAL, 16), model_(SkinManager::shared()) {
    installStyleSheet();
    add_css_class("skin-selector");
    auto& manager = SkinManager::shared();
    connections_ += manager.signalChanged().connect([this] {
        updateMarks();
        updateSwatches();
    });
    connections_ += manager.signalActiveSkinIDChanged().connect([this] { updateMarks(); });
    connections_ += manager.signalAvailableSkinsChanged().connect([this] { scheduleRebuild(); });
    // Skins dropped into the skin folder since the last look show up.
    signal_map().connect([this] { model_.appear(); });
    // The first build happens here; later skin lists arrive through scheduleRebuild.
    rebuild();
}

// Drops every signal connection and any pending idle rebuild first, since their lambdas capture
// this and must not run on a destroyed view.
SkinSelectorView::~SkinSelectorView() {
    connections_.clear();
    pendingRebuild_.disconnect();
}

// A new list of skins waits for the main loop (discovery runs when the view
// is mapped), but not for the next frame.
void SkinSelectorView::scheduleRebuild() {
    // At most one rebuild waits: several list changes before the main loop goes idle collapse into
    // one.
    if (pendingRebuild_.connected())
        return;
    // High idle priority runs ahead of GTK's redraw, which sits at a lower priority.
    pendingRebuild_ = Glib::signal_idle().connect(
        [this] {
            rebuild();
            // Returning false removes the idle source after its single run.
            return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
}

void SkinSelectorView::updateMarks() {
    // Each mode button's active class is set to what the model reports for its mode.
    for (const auto& mode : modes_) {
        if (model_.isModeActive(mode.isDark))
            mode.button->add_css_class("active");
        else
            mode.button->remove_css_class("active");
    }
    for (const auto& card : cards_) {
        const bool active = model_.isCardActive(card.id);
        // Cards whose mark already matches are skipped, so a new choice restyles only the card
        // that lost the mark and the one that gained it.
        if (active == card.button->has_css_class("active"))
            continue;
        if (active)
            card.button->add_css_class("active");
        else
            card.button->remove_css_class("active");
        card.check->set_visible(active);
        // The same purple fill at 0.1 and border at 0.4, or overlay3 fill with a default border,
        // that card() gives a new card.
        card.panel->setStyle(active
                                 ? ThemedStyle::panel(ThemeColor::member(&VR::purple, 0.1),
                                                      ThemeColor::member(&VR::purple, 0.4),
                                                      kCardRadius, kCardBorderWidth)
                                 : ThemedStyle::panel(ThemeColor::member(&VR::overlay3),
                                                      ThemeColor(), kCardRadius, kCardBorderWidth));
    }
}

void SkinSelectorView::updateSwatches() {
    // A fresh list of skins, each with its current swatch colours.
    const auto skins = model_.skinCards();
    for (auto& card : cards_) {
        if (!card.id)
            continue; // the built-in card's colours are fixed
        // Matches the card's skin by id; if the number of swatches changed, the card is left as it
        // is, since its strip cannot grow or shrink in place.
        const auto shown = std::find_if(skins.begin(), skins.end(),
                                        [&](const auto& skin) { return skin.id == card.id; });
        // A skin that went is dropped by the rebuild already scheduled.
        if (shown == skins.end() || shown->swatches.size() != card.swatches.size())
            continue;
        // Compares colour by colour with what the card last painted: if only the third of four
        // colours moved, only swatches[2] gets a new draw function.
        for (size_t i = 0; i < card.swatches.size(); ++i)
            if (shown->swatches[i] != card.colors[i])
                paintSwatch(*card.swatches[i], shown->swatches[i]);
        // Keeps the new colours so the next comparison starts from what is on screen.
        card.colors = shown->swatches;
    }
}

void SkinSelectorView::rebuild() {
    // A direct rebuild cancels any idle one still waiting, which would only repeat it.
    pendingRebuild_.disconnect();
    // The mark lists hold raw pointers into the widgets removed below, so they are emptied along
    // with them.
    cards_.clear();
    modes_.clear();
    while (auto* child = get_first_child())
        remove(*child);

    // The default card and the mode row are always shown; the divider and grid are added only when
    // at least one skin package is listed.
    append(*card(model_.defaultCard()));
    append(*modeRow());

    const auto cards = model_.skinCards();
    if (cards.empty())
        return;
    auto* divider = Gtk::make_managed<Gtk::Separator>(Gtk::Orientation::HORIZONTAL);
    divider->set_opacity(kDividerOpacity);
    append(*divider);
    auto* grid = Gtk::make_managed<Gtk::Grid>();
    grid->add_css_class("skin-grid");
    grid->set_column_homogeneous(true);
    grid->set_row_spacing(10);
    grid->set_column_spacing(10);
    // Fills the grid row by row: card i goes to column i % 3 and row i / 3, so the fifth skin (i =
    // 4) sits at column 1, row 1.
    for (size_t i = 0; i < cards.size(); ++i)
        grid->attach(*card(cards[i]), static_cast<int>(i % kColumns),
                     static_cast<int>(i / kColumns));
    append(*grid);
}

// The title expands to take the spare width, pushing the two mode segments to the right end of the
// row.
Gtk::Widget* SkinSelectorView::modeRow() {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* title = label("Mode", "mode-title");
    title->set_valign(Gtk::Align::CENTER);
    title->set_hexpand(true);
    row->append(*title);
    auto* segments = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 0);
    segments->add_css_class("mode-switch");
    // Hidden overflow clips the buttons to the switch's rounded background.
    segments->set_overflow(Gtk::Overflow::HIDDEN);
    segments->set_valign(Gtk::Align::CENTER);
    segments->append(*modeButton("Dark", "moon.fill", true));
    segments->append(*modeButton("Light", "sun.max.fill", false));
    row->append(*segments);
    return row;
}

// Builds a padded icon and label inside a plain button, marks it active if the model says its mode
// is active, and records it in modes_ so updateMarks can move the mark later. A click only tells
// the model which mode was chosen.
Gtk::Widget* SkinSelectorView::modeButton(const char* text, const char* symbol, bool isDark) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    content->set_margin_start(12);
    content->set_margin_end(12);
    content->set_margin_top(6);
    content->set_margin_bottom(6);
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(SymbolIcons::iconName(symbol));
    icon->set_valign(Gtk::Align::CENTER);
    content->append(*icon);
    content->append(*Gtk::make_managed<Gtk::Label>(text));
    auto* button = plainButton(*content);
    button->add_css_class("mode-button");
    if (model_.isModeActive(isDark))
        button->add_css_class("active");
    connections_ += button->signal_clicked().connect([this, isDark] { model_.chooseMode(isDark); });
    modes_.push_back({isDark, button});
    return button;
}

Gtk::Widget* SkinSelectorView::card(const SkinSelectorModel::Card& card) {
    auto* content = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 8);
    // A 10-pixel margin on all four sides of the card's content.
    content->set_margin(10);
    std::vector<Gtk::DrawingArea*> swatches;
    content->append(*swatchStrip(card.swatches, swatches));
    auto* text = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::VERTICAL, 2);
    auto* nameRow = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 4);
    nameRow->append(*label(BidiIsolation::isolate(card.name), "card-name"));
    auto* check = Gtk::make_managed<Gtk::Image>();
    check->set_from_icon_name(SymbolIcons::iconName("checkmark.circle.fill"));
    check->add_css_class("card-check");
    check->set_valign(Gtk::Align::CENTER);
    // The check mark starts visible only on the active card; updateMarks toggles it afterwards.
    check->set_visible(card.isActive);
    nameRow->append(*check);
    text->append(*nameRow);
    auto* description = label(BidiIsolation::isolate(card.description), "card-description");
    // Long descriptions stay on one line, cut with an ellipsis at the end.
    description->set_single_line_mode(true);
    description->set_ellipsize(Pango::EllipsizeMode::END);
    text->append(*description);
    content->append(*text);

    // The panel style here has to match the one updateMarks applies, or a card would change look
    // the first time it loses or gains the mark.
    auto* panel = card.isActive ? themedPanel(*content, ThemeColor::member(&VR::purple, 0.1),
                                              ThemeColor::member(&VR::purple, 0.4), kCardRadius,
                                              kCardBorderWidth)
                                : themedPanel(*content, ThemeColor::member(&VR::overlay3),
                                              ThemeColor(), kCardRadius, kCardBorderWidth);
    auto* button = plainButton(*panel);
    button->add_css_class("card");
    if (card.isActive)
        button->add_css_class("active");
    button->set_hexpand(true);
    // The id is captured by value, so the handler does not depend on the Card passed in.
    connections_ += button->signal_clicked().connect([this, id = card.id] { model_.choose(id); });
    // Records the card's widgets, its swatch pointers and the colours painted, for updateMarks and
    // updateSwatches.
    cards_.push_back({card.id, button, panel, check, std::move(swatches), card.swatches});
    return button;
}

} // namespace vantorel
