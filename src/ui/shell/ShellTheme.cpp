// The main window's style sheets.
#include "ui/shell/ShellTheme.h"

#include "core/shell/ShellLayout.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/settings.h>
#include <gtkmm/stylecontext.h>

#include <array>
#include <cstdio>

namespace vantorel {

namespace {

// STAND-IN session colours until the built-in theme lands.
constexpr std::array<const char*, 10> kSessionColors = {"#4f9dff", "#3ecf8e", "#f5a524", "#e5484d",
                                                        "#a78bfa", "#2dd4bf", "#f472b6", "#facc15",
                                                        "#fb923c", "#94a3b8"};

std::string rgba(const RGBA& c, double alpha) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.3f)", static_cast<int>(c.red * 255 + 0.5),
                  static_cast<int>(c.green * 255 + 0.5), static_cast<int>(c.blue * 255 + 0.5),
                  alpha);
    return text;
}

Glib::RefPtr<Gtk::CssProvider>& tintProvider() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    return provider;
}

std::string baseCss(const ShellTheme::Palette& p) {
    const int ms = ShellLayout::kPaneAnimationMilliseconds;
    return ".vantorel-window, .vantorel-root, .title-area { background-color: " +
           p.bg1.hexString() +
           "; }\n"
           ".title-area { min-height: 30px; padding: 0 6px; }\n"
           ".title-area windowcontrols button { min-height: 20px; min-width: 20px; padding: 2px; "
           "margin: 0 2px; }\n"
           ".centre-column, .claude-info-panel { background-color: " +
           p.bg0.hexString() +
           "; }\n"
           ".pane-divider { background-color: " +
           rgba(p.borderWeak, p.borderWeak.alpha) +
           "; min-width: 1px; min-height: 1px; }\n"
           ".empty-state-symbol { color: " +
           p.text3.hexString() +
           "; }\n"
           ".empty-state-title { font-size: 16px; font-weight: 500; color: " +
           p.text2.hexString() +
           "; }\n"
           ".empty-state-hint { font-size: 13px; color: " +
           p.text3.hexString() +
           "; }\n"
           ".bottom-drawer, .claude-info-panel stack { transition: all " +
           std::to_string(ms) +
           "ms ease-in-out; }\n"
           ".standin-panel { padding: 10px; }\n"
           ".standin-title { font-weight: 600; }\n"
           ".status-bar, .tab-bar { padding: 2px 6px; }\n"
           ".session-row.active, .tab-button.active { font-weight: 700; }\n"
           ".accent-teal { color: #2dd4bf; }\n";
}

} // namespace

RGBA ShellTheme::Palette::sessionColor(int colorIndex) const {
    const int n = static_cast<int>(kSessionColors.size());
    return colorFromHex(kSessionColors[((colorIndex % n) + n) % n]);
}

ShellTheme::Palette ShellTheme::palette() {
    Palette p;
    p.bg0 = colorFromHex("#16171c");
    p.bg1 = colorFromHex("#0f1014");
    p.borderWeak = RGBA{1, 1, 1, 0.08};
    p.text2 = colorFromHex("#a3a8b8");
    p.text3 = colorFromHex("#6b7084");
    return p;
}

void ShellTheme::install() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const auto display = Gdk::Display::get_default();
    const auto p = palette();
    if (auto settings = Gtk::Settings::get_default())
        settings->property_gtk_application_prefer_dark_theme() = p.isDark;
    auto base = Gtk::CssProvider::create();
    base->load_from_data(baseCss(p));
    Gtk::StyleContext::add_provider_for_display(display, base,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    tintProvider() = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(display, tintProvider(),
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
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
