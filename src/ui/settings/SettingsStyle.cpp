// Settings CSS from the VR colours.
#include "ui/settings/SettingsStyle.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/SkinSheet.h"

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

namespace vantorel {

namespace {

// The default opacity of 1.0 gives a fully opaque colour. Every colour in the sheet goes through
// WidgetCss::color.
std::string rgba(const RGBA& c, double opacity = 1.0) {
    // Locale-independent: a decimal comma would make GTK drop the colour.
    return WidgetCss::color(c, opacity);
}

// A single provider lives for the whole process. It stays empty until install() succeeds and then
// serves as its run-once flag.
Glib::RefPtr<Gtk::CssProvider>& provider() {
    static Glib::RefPtr<Gtk::CssProvider> p;
    return p;
}

} // namespace

// Builds the whole sheet as one string, one rule per line. Colours are read from the VR accessors
// at each call, so every call reflects the skin current at that moment.
std::string SettingsStyle::css() {
    using namespace VR;
    // The opaque teal is worked out once and reused by several rules below.
    const std::string teal = rgba(VR::teal());
    std::string s;
    // For example, rule(".vr-teal", "color: X;") appends ".vr-teal { color: X; }" followed by a
    // newline.
    const auto rule = [&](const std::string& selector, const std::string& body) {
        s += selector + " { " + body + " }\n";
    };
    rule(".vr-settings", "background-color: " + rgba(bg0()) + ";");
    rule(".vr-settings-form", "padding: 32px 40px 0 40px;");
    rule(".vr-settings-title", "font-size: 22px; font-weight: 600; color: " + rgba(text0()) + ";");
    rule(".vr-settings-path",
         "font-family: monospace; font-size: 11px; color: " + rgba(text2()) + ";");
    rule(".vr-dim-icon", "color: " + rgba(text3()) + ";");
    rule(".vr-section-header", "padding: 14px 16px 10px 16px;");
    rule(".vr-section-icon", "color: " + teal + ";");
    rule(".vr-section-title", "font-size: 13px; font-weight: 600; color: " + rgba(text0()) + ";");
    rule(".vr-section-subtitle",
         "font-family: monospace; font-size: 10px; color: " + rgba(text3()) + ";");
    rule(".vr-section-body", "padding: 12px 16px;");
    // This is the class that SettingsRow puts on every labelled row.
    rule(".vr-row", "padding: 6px 0;");
    // .vr-row-label and .vr-row-help are the classes that SettingsLabelColumn puts on its label
    // and help text.
    rule(".vr-row-label", "font-size: 11.5px; font-weight: 500; color: " + rgba(text1()) + ";");
    rule(".vr-row-help", "font-size: 9.5px; color: " + rgba(text3()) + ";");
    rule(".vr-text", "color: " + rgba(text1()) + ";");
    rule(".vr-mono", "font-family: monospace;");
    // The menu's entries as well as the button: the theme gives the menu's
    // popover a font of its own, which nothing set on the button reaches.
    rule("dropdown.vr-picker label",
         "font-family: monospace; font-size: 11px; font-weight: normal;");
    rule(".vr-hint", "font-size: 9.5px; color: " + rgba(text3()) + ";");
    // The field's chrome or flat look comes from the themed input style.
    rule(".vr-field", "color: " + rgba(text0()) + "; min-height: 0; padding: 5px 8px;");
    rule(".vr-field.vr-tight", "padding: 4px 8px;");
    rule(".vr-plain-entry", "background: none; border: none; box-shadow: none; min-height: 0; "
                            "color: " +
                                rgba(text0()) + ";");
    // List editor rows and their add row share this padding.
    rule(".vr-list-row", "padding: 5px 8px;");
    rule(".vr-kv-key", "font-family: monospace; font-size: 10px; font-weight: 500; color: " +
                           rgba(VR::teal(), 0.8) + ";");
    // The add and remove icon buttons drop the theme's minimum size and padding, so they take only
    // as much space as their icon.
    rule(".vr-remove",
         "color: " + rgba(VR::error(), 0.5) + "; min-height: 0; min-width: 0; padding: 0;");
    rule(".vr-add",
         "color: " + rgba(VR::teal(), 0.8) + "; min-height: 0; min-width: 0; padding: 0;");
    // A disabled add button, such as one whose field text may not be added yet, is drawn dimmer.
    rule(".vr-add:disabled", "color: " + rgba(VR::teal(), 0.3) + ";");
    rule(".vr-chip-text", "font-family: monospace; font-size: 9.5px; font-weight: 500; color: " +
                              rgba(text0()) + ";");
    rule(".vr-preset",
         "font-family: monospace; font-size: 8.5px; color: " + rgba(VR::teal(), 0.7) + ";");
    // .vr-error through .vr-save style the save bar's error text, its icon and its two buttons.
    rule(".vr-error", "font-size: 10px; color: " + rgba(VR::error(), 0.8) + ";");
    rule(".vr-error-icon", "color: " + rgba(VR::error()) + ";");
    rule(".vr-revert", "font-size: 10px; font-weight: 500; color: " + rgba(text2()) + ";");
    rule(".vr-save", "font-size: 10px; font-weight: 600; color: white;");
    rule(".vr-accent-button", "background-color: " + rgba(VR::teal(), 0.1) +
                                  "; border: 0.5px solid " + rgba(VR::teal(), 0.2) +
                                  "; border-radius: 6px; padding: 6px 12px; "
                                  "color: " +
                                  teal + "; font-weight: 500;");
    rule(".vr-notice", "background-color: " + rgba(bg1()) + "; border: 0.5px solid " +
                           rgba(borderDefault()) + "; border-radius: 10px; padding: 24px 0;");
    rule(".vr-badge",
         "font-size: 9.5px; color: " + rgba(VR::purple(), 0.6) + "; padding-top: 2px;");
    rule(".vr-warning-icon", "color: " + rgba(VR::amber()) + ";");
    rule(".vr-code", "font-family: monospace; font-size: 9.5px; color: " + rgba(text1()) +
                         "; background-color: " + rgba(bg0()) +
                         "; border-radius: 4px; padding: 8px;");
    rule(".vr-tag", "font-size: 8px; font-weight: 500; color: " + rgba(text3()) +
                        "; background-color: " + rgba(overlay6()) +
                        "; border-radius: 3px; padding: 1px 5px;");
    rule(".vr-teal", "color: " + teal + ";");
    rule(".vr-readout", "font-family: monospace; font-size: 10px; font-weight: 500; color: " +
                            rgba(text1()) + ";");
    // The filled part of a slider and a switch that is on share the one teal.
    rule("scale.vr-slider highlight, switch.vr-switch:checked", "background-color: " + teal + ";");
    return s;
}

// This hands SkinSheet the css function itself, not a built string, at application priority.
void SettingsStyle::install() {
    // Once a provider is stored, later calls return at once. If install yields an empty provider,
    // the next call tries again.
    if (!provider())
        provider() = SkinSheet::install(GTK_STYLE_PROVIDER_PRIORITY_APPLICATION, css);
}

} // namespace vantorel
