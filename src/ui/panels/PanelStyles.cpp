// Panel style sheet.
#include "ui/panels/PanelStyles.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/CssColor.h"
#include "ui/theme/SkinSheet.h"

#include <gdkmm/display.h>
#include <gtk/gtk.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantorel::PanelStyles {

namespace {

// Scales the colour's own alpha instead of replacing it, then formats it with cssColor. For
// example, alpha 0.8 at opacity 0.5 gives 0.4.
std::string rgba(const RGBA& c, double opacity = 1.0) {
    return cssColor(c.withAlpha(c.alpha * opacity));
}

// Builds one rule per line in the form "selector { body }\n". The fragments are simply
// concatenated into the sheet.
std::string rule(const std::string& selector, const std::string& body) {
    return selector + " { " + body + " }\n";
}

std::string color(const RGBA& c, double opacity = 1.0) {
    return "color: " + rgba(c, opacity) + ";";
}

std::string background(const RGBA& c, double opacity = 1.0) {
    // An image layer over nothing: no theme background shows through.
    return "background: " + rgba(c, opacity) + ";";
}

// The status bar's text size; the sidebar footer beside it matches.
std::string statusBarFontSize() {
    // WidgetCss::number formats the status bar font's size, so the footer and the status bar take
    // the same pixel value from one place.
    return "font-size: " + WidgetCss::number(VR::statusBarFont().size) + "px;";
}

// Flat, borderless buttons the size of their content.
std::string plainButtons() {
    // Strips every part of the default button look, leaving only the content's size. The hover
    // rule stops the toolkit's hover background from coming back.
    return rule("button.vr-plain",
                "background: none; border: none; box-shadow: none; outline: none; padding: 0; "
                "margin: 0; min-height: 0; min-width: 0;") +
           rule("button.vr-plain:hover", "background: none;");
}

// The gradient line is 1 px tall and fades from transparent through purple at 60 % and teal at 50
// % back to transparent.
std::string sharedViews() {
    std::string css;
    css += rule(".vr-gradient-line", "min-height: 1px; background-image: linear-gradient(to right, "
                                     "transparent, " +
                                         rgba(VR::purple(), 0.6) + ", " + rgba(VR::teal(), 0.5) +
                                         ", transparent);");
    css +=
        rule(".vr-badge", "padding: 2px 5px; border-radius: 4px; border: 1px solid transparent;");
    css += rule(".vr-rank-badge", "padding: 2.5px 6px;");
    return css;
}

// Fills, strokes and text in one session colour, for each colour of the skin.
std::string sessionColours() {
    std::string css;
    // For colour index i, every rule is keyed by the class that sessionColorClass(i) returns. For
    // example, index 2 gives ".vr-tile.sc-2.active" with that colour at 15 % as its background.
    const auto colours = VR::sessionColors();
    for (size_t i = 0; i < colours.size(); ++i) {
        const RGBA& c = colours[i];
        const std::string k = "." + sessionColorClass(static_cast<int>(i));
        css += rule(".vr-tile" + k + ".active",
                    background(c, 0.15) + " border-color: " + rgba(c, 0.25) + ";");
        css += rule(".vr-card" + k + ".active",
                    background(c, 0.1) + " border-color: " + rgba(c, 0.2) + ";");
        css += rule(".vr-tile" + k + ".active .vr-tile-initials", color(c));
        css += rule(".vr-tile-dot" + k, background(c, 0.4));
        css += rule(".vr-tile.active .vr-tile-dot" + k, background(c));
        css += rule(".vr-card-rule" + k, background(c, 0.08));
    }
    return css;
}

// The dark flag only changes the amber strength of the appearance control: 0.5 and 0.4 in dark
// mode, 0.8 and 0.7 in light mode.
std::string sidebar(bool dark) {
    std::string css;
    css += rule(".vr-sidebar", background(VR::sidebarBg()));
    css += rule(".vr-sidebar-title", "font-size: 14px; font-weight: bold; " + color(VR::text0()));
    css += rule(".vr-appearance", color(VR::amber(), dark ? 0.5 : 0.8));
    css += rule(".vr-appearance.collapsed", color(VR::amber(), dark ? 0.4 : 0.7));
    css += rule(".vr-collapse-button", color(VR::text2()));
    css += rule(".vr-expand-button", color(VR::text1()));
    css += rule(".vr-sessions-head",
                "font-size: 10px; font-weight: 600; letter-spacing: 0.8px; " + color(VR::text3()));
    css += rule(".vr-new-session", color(VR::text1()));
    css += rule(".vr-new-tile", color(VR::text2()) + " border-radius: 8px; border: 1px solid " +
                                    rgba(VR::overlay8()) + ";");
    css += rule(".vr-footer", background(VR::statusBarBg()) + " " + statusBarFontSize());
    css += rule(".vr-footer-status", color(VR::text2()));
    css += rule(".vr-footer-status.active", color(VR::teal(), 0.65));
    css += rule(".vr-footer-faint", color(VR::text3()));
    css += rule(".vr-settings-button", color(VR::text2()));
    // The resize handle is a 1 px strip that grows to 2 px and turns 40 % purple while the
    // "dragging" class is set.
    css += rule(".vr-handle-strip", "min-width: 1px; " + background(VR::overlay5()));
    css += rule(".vr-handle-strip.dragging", "min-width: 2px; " + background(VR::purple(), 0.4));
    css += rule(".vr-tile, .vr-card", "border-radius: 8px; border: 1px solid transparent;");
    // The hover background applies only to rows that are not active, so an active row keeps its
    // session colour fill under the pointer.
    css += rule(".vr-tile.hover:not(.active), .vr-card.hover:not(.active)",
                background(VR::sidebarHover()));
    css += rule(".vr-tile-initials", "font-size: 13px; font-weight: bold; " + color(VR::text1()));
    css += rule(".vr-tile-dot", "min-width: 5px; min-height: 5px; border-radius: 50%;");
    css += rule(".vr-card-name", "font-size: 13px; font-weight: 500; " + color(VR::text1()));
    css += rule(".vr-card.active .vr-card-name", "font-weight: 600; " + color(VR::text0()));
    css +=
        rule(".vr-card-path", "font-size: 10.5px; font-family: monospace; " + color(VR::text2()));
    css += rule(".vr-card-age", "font-size: 10px; " + color(VR::text3()));
    css += rule(".vr-card-rule", "min-height: 1px;");
    css += rule(".vr-close-session", color(VR::text2()));
    css += rule(".vr-menu-destructive", color(VR::error()));
    css += rule("entry.vr-rename, entry.vr-rename:focus-within",
                // In the card's name line: no frame or padding of its own, so
                // the card keeps its size and look while the name is edited.
                "background: none; border: none; box-shadow: none; outline: none; padding: 0; "
                "margin: 0; min-height: 0; font-size: 13px; font-weight: 500; " +
                    color(VR::text0()));
    return css;
}

std::string statusBar() {
    std::string css;
    css += rule(".vr-status-bar", background(VR::statusBarBg()) + " padding: 0 14px; " +
                                      statusBarFontSize() + " " + color(VR::text3()));
    css += rule(".vr-home", color(VR::text2()));
    css += rule(".vr-home-icon", color(VR::text3()));
    css += rule(".vr-home-icon.active", color(VR::teal(), 0.8));
    css += rule(".vr-chip", color(VR::purple(), 0.55) + " padding: 3px 6px;");
    css += rule(".vr-chip-label", "font-family: monospace; font-size: 9px; font-weight: 500;");
    css += rule(".vr-chip-separator",
                "min-width: 1px; min-height: 14px; margin: 0 4px; " + background(VR::borderWeak()));
    css += rule(".vr-shortcuts", color(VR::purple(), 0.55));
    css += rule(".vr-shortcuts.lit", color(VR::teal()));
    return css;
}

std::string drawer() {
    std::string css;
    css += rule(".vr-drawer", background(VR::bg0(), 0.95));
    css += rule(".vr-drawer-header", "padding: 7px 16px;");
    css += rule(".vr-drawer-symbol", color(VR::purple(), 0.6));
    css += rule(".vr-drawer-title", "font-size: 10px; font-weight: 600; " + color(VR::text1()));
    css += rule(".vr-drawer-close", color(VR::text2()));
    css += rule(".vr-cheat-sheet", "padding: 10px 16px;");
    css += rule(".vr-cheat-title",
                "font-size: 8px; font-weight: bold; letter-spacing: 0.5px; " + color(VR::text3()));
    css += rule(".vr-cheat-key", "font-family: monospace; font-size: 10px; font-weight: 600; " +
                                     color(VR::purple(), 0.8));
    css += rule(".vr-cheat-description", "font-size: 10px; " + color(VR::text2()));
    css += rule(".vr-drawer-placeholder", "font-size: 11px; " + color(VR::text3()));
    return css;
}

// A function-local static keeps one provider for the whole program. It stays empty until install()
// sets it, and install() uses that emptiness as its "already done" test.
Glib::RefPtr<Gtk::CssProvider>& provider() {
    static Glib::RefPtr<Gtk::CssProvider> p;
    return p;
}

// Reads dark mode and the VR colours at each call. install() passes this function itself rather
// than a finished string, so every call writes the sheet from the current skin.
std::string sheet() {
    const bool dark = SkinManager::shared().isDark();
    return plainButtons() + sharedViews() + sessionColours() + sidebar(dark) + statusBar() +
           drawer();
}

} // namespace

// Calling install() more than once does nothing after the first call, because the provider is
// already set.
void install() {
    // Above the window's sheet, whose generic rules would otherwise win.
    if (!provider())
        provider() = SkinSheet::install(GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2, sheet);
}

// Wraps any index onto the session colours, negatives included. For example, with 5 colours, -1
// gives ((-1 % 5) + 5) % 5 = 4, so "sc-4", and 7 gives "sc-2". With no colours at all, the result
// is "sc-0".
std::string sessionColorClass(int colorIndex) {
    const int count = static_cast<int>(VR::sessionColors().size());
    if (count <= 0)
        return "sc-0";
    return "sc-" + std::to_string(((colorIndex % count) + count) % count);
}

// Sets the GTK accessible label property; the -1 ends the property list that the call reads.
void setAccessibleLabel(Gtk::Widget& widget, const std::string& label) {
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   label.c_str(), -1);
}

} // namespace vantorel::PanelStyles
