// The style sheet of the Claude views.
#include "ui/claude/ClaudeViewStyle.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {

// Each rule takes the selector and the body exactly as given and ends with a newline, so
// rule(".a", "x: 1;") gives ".a { x: 1; }\n".
std::string rule(const std::string& selector, const std::string& body) {
    return selector + " { " + body + " }\n";
}
// Weight 400 and no family are the defaults, so font(9) gives only a size and weight 400; with
// mono set, a monospace family follows the weight. The size is written as WidgetCss::number
// formats it.
std::string font(double size, int weight = 400, bool mono = false) {
    return "font-size: " + WidgetCss::number(size) + "px; font-weight: " + std::to_string(weight) +
           ";" + (mono ? " font-family: monospace;" : "");
}
// The result starts with a space and ends with a semicolon, so it can be appended straight after
// any other declaration. The opacity is passed on to WidgetCss::color.
std::string color(const RGBA& c, double opacity = 1) {
    return " color: " + WidgetCss::color(c, opacity) + ";";
}
// This has the same leading space and closing semicolon as color(), so the two can be chained in
// either order.
std::string background(const RGBA& c, double opacity = 1) {
    return " background-color: " + WidgetCss::color(c, opacity) + ";";
}

} // namespace

// The sheet is built again on every call and reads the skin colours from VR at that moment, so a
// call made after a skin change returns the new colours. Compound rules such as
// ".ci-status.active" change only the colour, and the font comes from the base rule of the same
// class.
std::string ClaudeViewStyle::css() {
    using namespace VR;
    std::string s;
    // This strips the toolkit's button padding, border, shadow and background, so a button with
    // the "plain" class shows only its icon.
    const auto plain = " padding: 0; margin: 0; min-height: 0; min-width: 0; border: none; "
                       "box-shadow: none; background: none;";
    // Limiting the rule to the two Claude containers leaves other buttons with the "plain" class
    // elsewhere untouched.
    s += rule(".claude-island button.plain, .claude-mini button.plain", plain);
    // Panel header.
    s += rule(".ci-header", "padding: 9px 12px;");
    s += rule(".ci-header-icon", "-gtk-icon-size: 10px;" + color(teal(), 0.7));
    s += rule(".ci-tab-name", font(11, 600) + color(teal(), 0.85));
    s += rule(".ci-status", font(9, 500, true) + color(text2()));
    // Only the colour changes when the status is active; size, weight and monospace come from
    // ".ci-status".
    s += rule(".ci-status.active", color(teal(), 0.7));
    s += rule(".ci-collapse",
              "min-width: 20px; min-height: 20px; -gtk-icon-size: 10px;" + color(text2()));
    s += rule(".ci-divider", "min-height: 1px;" + background(text0(), 0.15));
    // Accordion sections.
    s += rule(".ci-section-header", "padding: 6px 12px;");
    s += rule(".ci-chevron", "-gtk-icon-size: 7px; min-width: 10px;" + color(text3()));
    s += rule(".ci-section-icon", "-gtk-icon-size: 9px;" + color(text2()));
    s += rule(".ci-section-title", font(10, 600) + color(text1()));
    // A 999px radius rounds the badge into a pill whatever its height turns out to be.
    s += rule(".ci-badge", font(8, 700) + color(teal(), 0.8) + background(teal(), 0.12) +
                               " padding: 1px 4px; border-radius: 999px;");
    s += rule(".ci-section-content", "padding: 0 12px 8px 12px;");
    // Status and tokens.
    s += rule(".ci-row-label", font(10) + color(text2()));
    s += rule(".ci-row-value", font(10, 500, true) + color(text1()));
    s += rule(".ci-context-text", font(9, 400, true) + color(text2()));
    s += rule(".ci-stat-value", font(10, 600, true));
    s += rule(".ci-stat-value.teal", color(teal(), 0.85));
    s += rule(".ci-stat-value.purple", color(purple(), 0.85));
    s += rule(".ci-stat-value.amber", color(amber(), 0.85));
    s += rule(".ci-stat-label", font(8.5, 500) + color(text3()));
    s += rule(".ci-tip-icon", font(9));
    s += rule(".ci-tip", font(9.5) + color(text2()));
    s += rule(".ci-tip.warning", color(amber(), 0.85));
    // Lists.
    s += rule(".ci-activity", "padding: 1.5px 0;");
    s += rule(".ci-activity-icon", font(9) + " min-width: 14px;");
    s += rule(".ci-activity-label", font(9.5, 500, true) + color(text1()));
    s += rule(".ci-arrow", font(7) + color(text3()));
    s += rule(".ci-activity-detail", font(9, 400, true) + color(text2()));
    s += rule(".ci-empty", font(10) + color(text3()));
    // An inset 0.5px shadow draws a hairline outline without adding to the card's size, as a
    // border would.
    s += rule(".ci-card", "padding: 8px; border-radius: 6px;" + background(monitorBg()) +
                              " box-shadow: inset 0 0 0 0.5px " + WidgetCss::color(overlay3()) +
                              ";");
    // An active card replaces both the background and the outline colour of ".ci-card".
    s += rule(".ci-card.active", background(teal(), 0.05) + " box-shadow: inset 0 0 0 0.5px " +
                                     WidgetCss::color(teal(), 0.12) + ";");
    s += rule(".ci-agent-type", font(10, 600, true) + color(text1()));
    s += rule(".ci-agent-status", font(8.5, 500, true) + color(text3()) + background(overlay3()) +
                                      " padding: 1px 4px; border-radius: 999px;");
    s += rule(".ci-agent-status.active", color(teal(), 0.8) + background(teal(), 0.1));
    s += rule(".ci-agent-prompt", font(9, 400, true) + color(text2()));
    s += rule(".ci-agent-figures", font(8.5, 400, true) + color(text3()));
    s += rule(".ci-mcp-name", font(9.5, 500, true) + color(text1()));
    s += rule(".ci-mcp-tools", font(8.5, 400, true) + color(text3()));
    // Compact status.
    s += rule(".mini-expand",
              "min-width: 24px; min-height: 24px; -gtk-icon-size: 10px;" + color(text2()));
    s += rule(".mini-value", font(10, 600, true) + color(text1()));
    s += rule(".mini-label", font(7.5, 700) + color(text3()));
    s += rule(".mini-tokens", font(10, 700, true) + color(teal(), 0.8));
    s += rule(".mini-percent", font(8, 600, true) + color(teal(), 0.6));
    // Status pill.
    s += rule(".claude-pill", "padding: 5px 8px;");
    s += rule(".claude-pill-name", font(10.5, 500) + color(text1()));
    // The active name repeats the font with weight 600 rather than changing only the colour.
    s += rule(".claude-pill-name.active", font(10.5, 600) + color(text0()));
    return s;
}

// The static provider is both the guard and the one sheet, so later calls return at once.
void ClaudeViewStyle::install() {
    static Glib::RefPtr<Gtk::CssProvider> provider;
    if (provider)
        return;
    provider = Gtk::CssProvider::create();
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The sheet is loaded once here. The skin-change handler then reloads this same provider with
    // a freshly built css(), so the colours follow the skin without adding a second provider.
    provider->load_from_data(css());
    // Lives as long as the process, like the shared skin manager.
    SkinManager::shared().signalChanged().connect([] { provider->load_from_data(css()); });
}

} // namespace vantorel
