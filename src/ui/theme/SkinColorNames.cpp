// Named skin colours.
#include "ui/theme/SkinColorNames.h"

#include "core/VR.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/SkinSheet.h"

#include <gtk/gtk.h>

#include <array>
#include <utility>

namespace vantorel::SkinColorNames {

namespace {

using Named = std::pair<ThemeColor::Member, const char*>;
// Each entry pairs a ThemeColor member with the CSS name it is defined under; the sheet is written
// from this list, so a member missing here has no name and css() writes its colour out in full.
const std::array<Named, 29> kNames = {{
    {&VR::bg0, "vr_bg0"},
    {&VR::bg1, "vr_bg1"},
    {&VR::bg2, "vr_bg2"},
    {&VR::text0, "vr_text0"},
    {&VR::text1, "vr_text1"},
    {&VR::text2, "vr_text2"},
    {&VR::text3, "vr_text3"},
    {&VR::purple, "vr_purple"},
    {&VR::teal, "vr_teal"},
    {&VR::amber, "vr_amber"},
    {&VR::error, "vr_error"},
    {&VR::borderWeak, "vr_border_weak"},
    {&VR::borderDefault, "vr_border_default"},
    {&VR::borderElevated, "vr_border_elevated"},
    {&VR::dotRunning, "vr_dot_running"},
    {&VR::dotClaude, "vr_dot_claude"},
    {&VR::termBg, "vr_term_bg"},
    {&VR::termFg, "vr_term_fg"},
    {&VR::termCursor, "vr_term_cursor"},
    {&VR::termSelection, "vr_term_selection"},
    {&VR::monitorBg, "vr_monitor_bg"},
    {&VR::overlay3, "vr_overlay3"},
    {&VR::overlay5, "vr_overlay5"},
    {&VR::overlay6, "vr_overlay6"},
    {&VR::overlay8, "vr_overlay8"},
    {&VR::sidebarBg, "vr_sidebar_bg"},
    {&VR::sidebarHover, "vr_sidebar_hover"},
    {&VR::statusBarBg, "vr_status_bar_bg"},
    {&VR::dotIdle, "vr_dot_idle"},
}};

// A linear search that compares member pointers; nullptr for a member not in kNames.
const char* nameOf(ThemeColor::Member member) {
    for (const auto& [read, name] : kNames)
        if (read == member)
            return name;
    return nullptr;
}

// Empty until install() gets a provider; with no display it stays empty, so every later install()
// tries again.
Glib::RefPtr<Gtk::CssProvider>& provider() {
    static Glib::RefPtr<Gtk::CssProvider> p;
    return p;
}

// One "@define-color vr_teal rgba(...);" line per entry, read from the current skin at the time of
// the call; SkinSheet calls it again after each switch, so the names follow the skin.
std::string sheet() {
    std::string text;
    for (const auto& [read, name] : kNames)
        text += std::string("@define-color ") + name + " " + WidgetCss::color(read()) + ";\n";
    return text;
}

} // namespace

// For example, teal at opacity 1 gives "@vr_teal", at 0.1 gives "alpha(@vr_teal, 0.1)".
std::string css(const ThemeColor& color) {
    // A replaced alpha has no CSS form over a name: that colour is written out.
    const char* name = color.read() && !color.replacesAlpha() ? nameOf(color.read()) : nullptr;
    // Installed before the provider is checked, so the first call loads the sheet that the
    // returned name relies on.
    install();
    // Without a display there is no sheet to name the colour in.
    if (!name || !provider())
        return WidgetCss::color(color.resolve());
    if (color.opacity() == 1)
        return std::string("@") + name;
    return std::string("alpha(@") + name + ", " + WidgetCss::number(color.opacity()) + ")";
}

// Installs at most once; while provider() is empty each call tries again.
void install() {
    if (!provider())
        provider() = SkinSheet::install(GTK_STYLE_PROVIDER_PRIORITY_APPLICATION, sheet);
}

} // namespace vantorel::SkinColorNames
