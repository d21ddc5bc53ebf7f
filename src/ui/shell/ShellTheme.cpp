// The main window's style sheets.
#include "ui/shell/ShellTheme.h"

#include "core/VR.h"
#include "core/shell/ShellLayout.h"
#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/CssColor.h"
#include "ui/theme/SkinColorNames.h"
#include "ui/theme/ThemedStyles.h"

#include <gdkmm/display.h>
#include <glibmm/main.h>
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

// The toolkit's dark variant, parsed once and laid over its light theme
// while a dark background asks for it. Switching GTK's own dark setting
// parses the whole theme again at every switch: 10 to 60 ms of the main
// thread, most of a mode switch's frame on a busy machine.
struct DarkVariant {
    Glib::RefPtr<Gtk::CssProvider> provider;
    Glib::ustring theme; // the theme it was read for
    bool shown = false;
};

DarkVariant& darkVariant() {
    static DarkVariant variant;
    return variant;
}

void prepareDarkVariant(const Glib::ustring& theme) {
    auto& v = darkVariant();
    if (v.provider && v.theme == theme)
        return;
    if (v.provider && v.shown)
        Gtk::StyleContext::remove_provider_for_display(Gdk::Display::get_default(), v.provider);
    v.shown = false;
    v.provider = Gtk::CssProvider::create();
    v.provider->load_named(theme, "dark");
    v.theme = theme;
}

void showToolkitVariant(bool dark) {
    const auto settings = Gtk::Settings::get_default();
    const auto display = Gdk::Display::get_default();
    if (!settings || !display)
        return;
    // The light theme stays underneath, also where the desktop asks for dark.
    if (settings->property_gtk_application_prefer_dark_theme())
        settings->property_gtk_application_prefer_dark_theme() = false;
    auto& v = darkVariant();
    if (dark)
        prepareDarkVariant(settings->property_gtk_theme_name().get_value());
    if (dark == v.shown || !v.provider)
        return;
    // Just above the theme, which GTK 4 lays at the settings' priority:
    // every sheet of ours still wins over it.
    if (dark)
        Gtk::StyleContext::add_provider_for_display(display, v.provider,
                                                    GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 1);
    else
        Gtk::StyleContext::remove_provider_for_display(display, v.provider);
    v.shown = dark;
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
           ".bottom-drawer, .claude-info-panel stack { transition: opacity " +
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
           ".vr-notice-count { color: " +
           cssColor(p.text3) +
           "; }\n"
           ".vr-notice-more { padding: 0 4px; min-height: 0; color: " +
           cssColor(p.text3) +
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
    // The toolkit theme fades every button, entry and row for 0.2 s on each
    // hover, press and colour change: a dozen frames of the whole window per
    // pointer move, and a skin or mode switch that is meant to land at once
    // played out over every widget. Our controls change state at once; the
    // few fades of our own are set in our sheets, above this one.
    static const auto stillToolkit = [] {
        auto provider = Gtk::CssProvider::create();
        provider->load_from_data("* { transition: none; }");
        return provider;
    }();
    Gtk::StyleContext::add_provider_for_display(display, stillToolkit,
                                                GTK_STYLE_PROVIDER_PRIORITY_SETTINGS + 2);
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
    // Read ahead while the window idles, so that even the first switch to a
    // dark background parses nothing.
    Glib::signal_idle().connect_once(
        [] {
            if (const auto settings = Gtk::Settings::get_default())
                prepareDarkVariant(settings->property_gtk_theme_name().get_value());
        },
        Glib::PRIORITY_LOW);
    // A desktop that changes its theme while we run gets its own dark variant.
    if (const auto settings = Gtk::Settings::get_default())
        settings->property_gtk_theme_name().signal_changed().connect([] {
            if (darkVariant().shown)
                showToolkitVariant(true);
        });
}

bool ShellTheme::toolkitVariantIsDark() {
    return darkVariant().shown;
}

void ShellTheme::applyCurrentSkin() {
    if (!baseProvider())
        return;
    const auto p = palette();
    // The toolkit's own widgets (menu bar, menus, popovers) draw their text
    // for the light or dark variant; pick the one that reads on the window's
    // background, so a single-palette dark skin keeps light menu text in
    // light mode. Only a real change restyles: a switch reaches here more
    // than once.
    showToolkitVariant(p.prefersDarkToolkit());
    WidgetCss::loadIfChanged(baseProvider()->gobj(), baseCss(p));
}

void ShellTheme::setSessionTint(std::optional<RGBA> color) {
    if (!tintProvider())
        return;
    std::string css;
    if (color) {
        const auto layer = [&](double opacity) {
            const auto c = rgba(*color, opacity);
            return "background-image: linear-gradient(" + c + ", " + c + ");";
        };
        css = ".centre-column { " + layer(ShellLayout::kCentreTintOpacity) +
              " }\n.claude-info-panel { " + layer(ShellLayout::kInfoPanelTintOpacity) + " }\n";
    }
    // Every skin switch and pane update asks again, mostly for the same tint.
    WidgetCss::loadIfChanged(tintProvider()->gobj(), css);
}

} // namespace vantorel
