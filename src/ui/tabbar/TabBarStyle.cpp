// Tab bar CSS from the theme colours.
#include "ui/tabbar/TabBarStyle.h"

#include "core/ConnectionHolder.h"
#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "ui/theme/CssColor.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {

// Formats a theme colour as CSS text through cssColor. Every rule in the sheet uses it.
std::string css(const RGBA& c) {
    return cssColor(c);
}

// Gives the suffix that both colorClass and fillClass append. The return after the switch catches
// a value outside the five listed cases and falls back to the text2 suffix.
const char* roleName(TabBarColor color) {
    switch (color) {
    case TabBarColor::text0:
        return "text0";
    case TabBarColor::text1:
        return "text1";
    case TabBarColor::text2:
        return "text2";
    case TabBarColor::text3:
        return "text3";
    case TabBarColor::teal:
        return "teal";
    }
    return "text2";
}

// Reads the current VR colours on every call, so a sheet rebuilt after a skin change carries the
// new values. Each of the five roles emits two rules. For example, teal yields ".vr-tabbar-teal {
// color: … }" and ".vr-tabbar-fill-teal { background-color: … }".
std::string sheet() {
    const std::pair<TabBarColor, RGBA> roles[] = {{TabBarColor::text0, VR::text0()},
                                                  {TabBarColor::text1, VR::text1()},
                                                  {TabBarColor::text2, VR::text2()},
                                                  {TabBarColor::text3, VR::text3()},
                                                  {TabBarColor::teal, VR::teal()}};
    std::string out;
    for (const auto& [role, color] : roles) {
        // The selectors come from colorClass and fillClass, so the class names widgets add always
        // match the rules written here.
        out += "." + TabBarStyle::colorClass(role) + " { color: " + css(color) + "; }\n";
        out += "." + TabBarStyle::fillClass(role) + " { background-color: " + css(color) + "; }\n";
    }
    // Sizes are CSS pixels; the fonts are the system's monospaced face.
    out += ".vr-tabbar-title { min-height: 38px; padding: 0 12px; }\n"
           ".vr-breadcrumb, .vr-process-label { font-family: monospace; font-size: 11px; "
           "font-weight: 500; }\n"
           ".vr-breadcrumb-chevron { -gtk-icon-size: 7px; }\n"
           ".vr-status-circle { min-width: 5px; min-height: 5px; border-radius: 9999px; }\n"
           ".vr-tab-strip { min-height: 44px; }\n"
           ".vr-tab-row { padding: 0 20px; }\n"
           ".vr-tab-icon { -gtk-icon-size: 11px; }\n"
           ".vr-tab-name { font-family: monospace; font-size: 12px; font-weight: 400; }\n"
           ".vr-tab-name.medium { font-weight: 500; }\n"
           "button.vr-tab-close { min-width: 16px; min-height: 16px; padding: 0; margin: 0; "
           "-gtk-icon-size: 13px; background: none; border: none; box-shadow: none; }\n"
           "button.vr-tab-close.concealed { opacity: 0; }\n"
           "menubutton.vr-overflow-menu > button { padding: 0; background: none; border: none; "
           "box-shadow: none; min-height: 0; min-width: 0; }\n"
           ".vr-overflow-symbol { -gtk-icon-size: 12px; }\n"
           ".vr-overflow-count { font-size: 11px; font-weight: 600; }\n"
           "menubutton.vr-add-menu > button { min-width: 28px; min-height: 28px; padding: 0; "
           "border-radius: 6px; background: none; box-shadow: none; border: 0.5px solid " +
           css(VR::overlay8()) +
           "; -gtk-icon-size: 11px; }\n"
           ".vr-tab-menu-item { padding: 4px 8px; }\n"
           ".vr-tab-menu-item image { -gtk-icon-size: 14px; }\n";
    return out;
}

} // namespace

// For example, text2 gives "vr-tabbar-text2". setColor in TabPill and setColorClass in the title
// row depend on this exact name.
std::string TabBarStyle::colorClass(TabBarColor color) {
    return std::string("vr-tabbar-") + roleName(color);
}

std::string TabBarStyle::fillClass(TabBarColor color) {
    return std::string("vr-tabbar-fill-") + roleName(color);
}

// The static provider marks the sheet as installed, so a second call returns at once. With no
// default display, provider stays empty, and a later call tries again.
void TabBarStyle::install() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    static ConnectionHolder skinWatch;
    if (provider)
        return;
    const auto display = Gdk::Display::get_default();
    if (!display)
        return;
    provider = Gtk::CssProvider::create();
    // Application priority lets these rules win over the GTK theme's own rules for the same
    // widgets.
    Gtk::StyleContext::add_provider_for_display(display, provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    provider->load_from_data(sheet());
    // The static holder keeps the connection for the program's lifetime. On each skin change the
    // lambda reloads the one existing provider instead of stacking a new one on the display.
    skinWatch +=
        SkinManager::shared().signalChanged().connect([] { provider->load_from_data(sheet()); });
}

} // namespace vantorel
