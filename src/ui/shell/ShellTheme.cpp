// The main window's style sheets.
#include "ui/shell/ShellTheme.h"

#include "core/VR.h"
#include "core/shell/ShellLayout.h"
#include "core/skins/SkinManager.h"
#include "ui/theme/CssColor.h"
#include "ui/theme/SkinColorNames.h"
#include "ui/theme/ThemedStyles.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <array>

namespace vantorel {

namespace {

std::string rgba(const RGBA& c, double alpha) {
    return cssColor(c.withAlpha(alpha));
}

Glib::RefPtr<Gtk::CssProvider>& baseProvider() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    return provider;
}

Glib::RefPtr<Gtk::CssProvider>& tintProvider() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    return provider;
}

std::string baseCss(const ShellTheme::Palette& p) {
    const int ms = ShellLayout::kPaneAnimationMilliseconds;
    return ".vantorel-window, .vantorel-root, .title-area { background-color: " + cssColor(p.bg1) +
           "; }\n"
           ".title-area { min-height: 30px; padding: 0 6px; }\n"
           ".title-area windowcontrols button { min-height: 20px; min-width: 20px; padding: 2px; "
           "margin: 0 2px; }\n"
           ".centre-column, .claude-info-panel { background-color: " +
           cssColor(p.bg0) +
           "; }\n"
           ".pane-divider { background-color: " +
           cssColor(p.borderWeak) +
           "; min-width: 1px; min-height: 1px; }\n"
           ".empty-state-symbol { color: " +
           cssColor(p.text3) +
           "; }\n"
           ".empty-state-title { font-size: 16px; font-weight: 500; color: " +
           cssColor(p.text2) +
           "; }\n"
           ".empty-state-hint { font-size: 13px; color: " +
           cssColor(p.text3) +
           "; }\n"
           ".bottom-drawer, .claude-info-panel stack { transition: all " +
           std::to_string(ms) +
           "ms ease-in-out; }\n"
           ".standin-panel { padding: 10px; }\n"
           ".standin-title { font-weight: 600; }\n"
           ".status-bar, .tab-bar { padding: 2px 6px; }\n"
           ".vr-notice-bar { margin: 8px; padding: 6px 12px; border-radius: 8px; "
           "background-color: " +
           cssColor(p.bg1) + "; border: 1px solid " + cssColor(p.warning) +
           "; }\n"
           ".vr-notice-icon { color: " +
           cssColor(p.warning) +
           "; }\n"
           ".vr-notice-text { color: " +
           cssColor(p.text2) +
           "; }\n"
           ".session-row.active, .tab-button.active { font-weight: 700; }\n";
}

} // namespace

bool ShellTheme::Palette::prefersDarkToolkit() const {
    return relativeLuminance(compositeOver(bg1, RGBA{0, 0, 0, 1})) < kDarkBackgroundLuminance;
}

RGBA ShellTheme::Palette::sessionColor(int colorIndex) const {
    return VR::sessionColor(colorIndex);
}

ShellTheme::Palette ShellTheme::palette() {
    Palette p;
    p.bg0 = VR::bg0();
    p.bg1 = VR::bg1();
    p.borderWeak = VR::borderWeak();
    p.text2 = VR::text2();
    p.text3 = VR::text3();
    p.warning = VR::amber();
    p.isDark = SkinManager::shared().isDark();
    return p;
}

void ShellTheme::install() {
    if (baseProvider())
        return;
    const auto display = Gdk::Display::get_default();
    baseProvider() = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(display, baseProvider(),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // Panes take their look from the themed styles; their sheet sits beside the window's.
    ThemedStyles::install();
    // Named skin colours before any view names them: adding a sheet to the
    // display later restyles every widget on it.
    SkinColorNames::install();
    tintProvider() = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(display, tintProvider(),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    // The skin manager paints windows through this hook: the colour scheme
    // and every colour of the window follow the current skin and mode.
    SkinManager::shared().setWindowApplier([](const ResolvedSkin&, bool) { applyCurrentSkin(); });
    applyCurrentSkin();
}

void ShellTheme::applyCurrentSkin() {
    if (!baseProvider())
        return;
    const auto p = palette();
    // The toolkit's own widgets (menu bar, menus, popovers) draw their text
    // for the light or dark variant; pick the one that reads on the window's
    // background, so a single-palette dark skin keeps light menu text in
    // light mode.
    // Both only on a real change: setting the variant reloads the toolkit's
    // whole theme even when it is the same, and a reloaded sheet restyles
    // every widget; a switch reaches here more than once.
    if (auto settings = Gtk::Settings::get_default();
        settings &&
        settings->property_gtk_application_prefer_dark_theme() != p.prefersDarkToolkit())
        settings->property_gtk_application_prefer_dark_theme() = p.prefersDarkToolkit();
    static std::string loaded;
    std::string css = baseCss(p);
    if (css == loaded)
        return;
    baseProvider()->load_from_data(css);
    loaded = std::move(css);
}

void ShellTheme::setSessionTint(std::optional<RGBA> color) {
    if (!tintProvider())
        return;
    if (!color) {
        tintProvider()->load_from_data("");
        return;
    }
    const auto layer = [&](double opacity) {
        const auto c = rgba(*color, opacity);
        return "background-image: linear-gradient(" + c + ", " + c + ");";
    };
    tintProvider()->load_from_data(".centre-column { " + layer(ShellLayout::kCentreTintOpacity) +
                                   " }\n.claude-info-panel { " +
                                   layer(ShellLayout::kInfoPanelTintOpacity) + " }\n");
}

} // namespace vantorel
