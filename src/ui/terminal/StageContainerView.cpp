// Terminal container and its theming.
#include "ui/terminal/StageContainerView.h"

#include "core/NotificationCenter.h"
#include "core/config/VantorelConfig.h"
#include "ui/terminal/TerminalSkinSource.h"
#include "ui/theme/CssColor.h"

#include <gtk/gtk.h>

namespace vantorel {

namespace {

// Side of the square scan-line tile in pixels; only its top row is darkened, so a 100-pixel-high
// overlay gets 25 dark rows.
constexpr int kScanlineTile = 4;

} // namespace

// Themes once during construction, so appearance_ and fontFamily_ are filled before any caller
// reads them; makeContainer reads fontFamily() right after building the container.
StageContainerView::StageContainerView(std::optional<RGBA> sessionTint)
    : terminal_(VteTerminalView::create()), sessionTint_(sessionTint),
      backgroundCss_(Gtk::CssProvider::create()) {
    // Hidden overflow clips the overlay children, including the scan-line layer, to the
    // container's bounds.
    set_overflow(Gtk::Overflow::HIDDEN);
    set_hexpand(true);
    set_vexpand(true);
    // The provider is added before applyThemeColors first loads CSS into it, and application
    // priority lets its background rule win over the theme's.
    get_style_context()->add_provider(backgroundCss_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    applyThemeColors();

    // The margins are the pad constants (24 top, 18 bottom, 22 at each side), so the tinted
    // container background shows as a border around the terminal.
    GtkWidget* t = terminal_->widget();
    gtk_widget_set_margin_top(t, padTop);
    gtk_widget_set_margin_bottom(t, padBottom);
    gtk_widget_set_margin_start(t, padLeft);
    gtk_widget_set_margin_end(t, padRight);
    gtk_overlay_set_child(gobj(), t);

    // The observation is kept in themeObserver_, a member, beside the view whose this the lambda
    // captures.
    themeObserver_ += NotificationCenter::defaultCenter().observe(
        Notifications::themeChanged,
        [this](const NotificationCenter::Object&) { applyThemeColors(); });
}

// The terminal may live on in the registry: GTK unparents it when the
// container goes, and the view's own reference keeps it alive.
StageContainerView::~StageContainerView() = default;

void StageContainerView::applyThemeColors() {
    // The config is read again on every call, so a changed terminal font size takes effect at the
    // next theme change.
    const double configFontSize = VantorelConfig::load().terminalFontSize;
    appearance_ =
        TerminalAppearance::resolve(TerminalSkinSource::current(), sessionTint_, configFontSize);
    // The same provider is reused, and loading new data replaces its previous rule rather than
    // adding to it.
    backgroundCss_->load_from_data("* { background-color: " + cssColor(appearance_.background) +
                                   "; }");
    terminal_->applyColors(appearance_);
    // An empty family, chosen when the skin names no font or Pango does not list it (compared
    // without case), makes setFont use the monospace family.
    fontFamily_ = appearance_.fontName && terminal_->hasFontFamily(*appearance_.fontName)
                      ? *appearance_.fontName
                      : std::string();
    terminal_->setFont(fontFamily_, appearance_.fontSize);
    applyScanlineEffect();
}

void StageContainerView::applyScanlineEffect() {
    // The old layer is always removed first, so repeated theme changes never stack overlays and
    // turning scanlines off leaves none.
    if (scanlineLayer_) {
        remove_overlay(*scanlineLayer_);
        scanlineLayer_.reset();
    }
    if (!appearance_.scanlines)
        return;
    scanlineLayer_ = std::make_unique<Gtk::DrawingArea>();
    // The layer takes neither pointer nor focus, so clicks and keys reach the terminal beneath it.
    scanlineLayer_->set_can_target(false);
    scanlineLayer_->set_can_focus(false);
    scanlineLayer_->set_draw_func(sigc::mem_fun(*this, &StageContainerView::drawScanlines));
    add_overlay(*scanlineLayer_);
}

// Width and height are unused because the repeating pattern fills whatever area is painted.
void StageContainerView::drawScanlines(const Cairo::RefPtr<Cairo::Context>& cr, int, int) const {
    // One 4 x 4 tile with a dark top row, repeated: a single pattern fill
    // that follows the size, not a line drawn per row.
    auto tile =
        Cairo::ImageSurface::create(Cairo::Surface::Format::ARGB32, kScanlineTile, kScanlineTile);
    {
        auto tc = Cairo::Context::create(tile);
        // CLEAR then paint makes the whole tile transparent; OVER with black at scanlineOpacity
        // then fills only row 0, leaving 3 of 4 rows clear.
        tc->set_operator(Cairo::Context::Operator::CLEAR);
        tc->paint();
        tc->set_operator(Cairo::Context::Operator::OVER);
        tc->set_source_rgba(0, 0, 0, appearance_.scanlineOpacity);
        tc->rectangle(0, 0, kScanlineTile, 1);
        tc->fill();
    }
    auto pattern = Cairo::SurfacePattern::create(tile);
    // REPEAT tiles the 4 x 4 surface across the full drawing area.
    pattern->set_extend(Cairo::Pattern::Extend::REPEAT);
    cr->set_source(pattern);
    cr->paint();
}

} // namespace vantorel
