// Shared building blocks of the MCP views.
#include "ui/mcp/MCPViewStyle.h"

#include "core/VR.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"
#include "ui/mcp/MCPStatusDot.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/SkinColorNames.h"
#include "ui/theme/SymbolIcons.h"
#include "ui/theme/ThemedStyles.h"

#include <gdkmm/clipboard.h>
#include <glibmm/main.h>
#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/entry.h>
#include <gtkmm/overlay.h>
#include <gtkmm/root.h>
#include <gtkmm/stylecontext.h>

#include <cmath>

namespace vantorel::MCPViewStyle {

// The colour is scaled by `opacity` before it is turned into its CSS form.
std::string css(const ThemeColor& c, double opacity) {
    return SkinColorNames::css(c.scaled(opacity));
}

void paint(Gtk::Widget& widget, const std::string& declarations) {
    // Five above application priority, so these declarations win over application-level stylesheet
    // rules.
    WidgetCss::setSharedCss(widget, declarations, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 5);
}

namespace {
// Font{10, 500} with neither flag set gives "font-size: 10px; font-weight: 500;".
std::string fontCss(const Font& f) {
    std::string out = "font-size: " + std::to_string(f.size) +
                      "px; font-weight: " + std::to_string(f.weight) + ";";
    if (f.monospace)
        out += " font-family: monospace;";
    if (f.italic)
        out += " font-style: italic;";
    return out;
}
} // namespace

void styleLabel(Gtk::Label& label, const Font& font, const ThemeColor& color, double opacity,
                const std::string& extra) {
    // `extra` comes last, after the colour, so a caller can add rules such as padding or a
    // background.
    paint(label, fontCss(font) + " color: " + css(color, opacity) + "; " + extra);
}

Gtk::Label* label(const std::string& text, const Font& font, const ThemeColor& color,
                  double opacity, const std::string& extra) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->set_xalign(0);
    styleLabel(*l, font, color, opacity, extra);
    return l;
}

void styleBadge(Gtk::Label& label, const Font& font, const ThemeColor& color, double opacity,
                double fillOpacity, const std::string& padding, int radius) {
    // Text and fill share one colour. The fill uses its own, usually much lower, opacity.
    styleLabel(label, font, color, opacity,
               "padding: " + padding + "; border-radius: " + std::to_string(radius) +
                   "px; background-color: " + css(color, fillOpacity) + ";");
}

Gtk::Label* badge(const std::string& text, const Font& font, const ThemeColor& color,
                  double opacity, double fillOpacity, const std::string& padding, int radius) {
    auto* l = Gtk::make_managed<Gtk::Label>(text);
    l->set_xalign(0);
    styleBadge(*l, font, color, opacity, fillOpacity, padding, radius);
    l->set_valign(Gtk::Align::CENTER);
    return l;
}

Gtk::Image* symbol(const std::string& name, double size, const ThemeColor& color, double opacity) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(SymbolIcons::iconName(name));
    // The pixel size is two more than `size`, rounded, so 10 gives a 12-pixel image.
    image->set_pixel_size(static_cast<int>(std::lround(size + 2)));
    paint(*image, "color: " + css(color, opacity) + ";");
    return image;
}

Gtk::Button* plainButton(Gtk::Widget& content, std::function<void()> action) {
    auto* b = Gtk::make_managed<Gtk::Button>();
    b->set_child(content);
    b->add_css_class("flat");
    // Strips the button's own chrome, so only the content shows and the whole of it is clickable.
    paint(*b, "padding: 0; min-height: 0; min-width: 0; background: none; border: none; "
              "box-shadow: none;");
    b->signal_clicked().connect(std::move(action));
    return b;
}

Gtk::Button* textButton(const std::string& text, const Font& font, const ThemeColor& textColor,
                        const std::string& background, int radius, int padV, int padH,
                        std::function<void()> action) {
    auto* b = Gtk::make_managed<Gtk::Button>(text);
    b->add_css_class("flat");
    paint(*b, fontCss(font) + " color: " + css(textColor) + "; background: " + background +
                  "; border-radius: " + std::to_string(radius) +
                  "px; padding: " + std::to_string(padV) + "px " + std::to_string(padH) +
                  "px; min-height: 0; min-width: 0; border: none; box-shadow: none;");
    b->signal_clicked().connect(std::move(action));
    return b;
}

MCPStatusDot* dot(int diameter, const ThemeColor& fill, std::optional<ThemeColor> glow,
                  int glowRadius) {
    auto* d = Gtk::make_managed<MCPStatusDot>(diameter, glowRadius);
    d->set(fill, glow);
    return d;
}

void panel(Gtk::Widget& widget, const ThemeColor& fill, const ThemeColor& border, int radius,
           double borderWidth) {
    paint(widget, "background-color: " + css(fill) + "; border: " + std::to_string(borderWidth) +
                      "px solid " + css(border) + "; border-radius: " + std::to_string(radius) +
                      "px;");
}

// `text` is bound by reference and written on each change of the entry, so the caller's string
// must outlive the entry.
Gtk::Widget* editField(const std::string& name, std::string& text, const std::string& hint,
                       int labelWidth, const Font& labelFont, const std::string& entryName) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 8);
    auto* caption = label(name, labelFont, &VR::text3);
    caption->set_size_request(labelWidth, -1);
    // The caption is right-aligned inside a fixed width, so the entries of stacked fields line up.
    caption->set_xalign(1);
    row->append(*caption);
    auto* entry = Gtk::make_managed<Gtk::Entry>();
    entry->set_placeholder_text(hint);
    entry->set_has_frame(false);
    entry->set_hexpand(true);
    // The name is what focusedEntry and restoreFocus use to find this entry again in a rebuilt
    // form.
    entry->set_name(entryName);
    paint(*entry, "font-family: monospace; font-size: 10px; color: " + css(&VR::text0) +
                      "; padding: 3px 6px; min-height: 0;");
    if (MCPShownText::isEditable(text)) {
        entry->set_text(text);
        entry->signal_changed().connect([entry, &text] { text = entry->get_text(); });
    } else {
        // An entry lays out its whole text: a value of megabytes shows cut,
        // read-only, and `text` keeps the stored value, which a save keeps.
        entry->set_text(MCPShownText::cut(text));
        entry->set_editable(false);
        // The size is in whole kilobytes, rounded down: 3,500,000 bytes gives "3417 KB".
        entry->set_tooltip_text(std::to_string(text.size() / 1024) +
                                " KB: too long to edit here; it stays as it is");
    }
    auto* field = themedInput(*entry, ThemeColor::member(&VR::borderDefault), 3);
    // The field takes the row's width: long arguments need it.
    field->set_hexpand(true);
    row->append(*field);
    return row;
}

Gtk::Widget* besideIcon(Gtk::Image& icon, Gtk::Label& text) {
    // A row box would hand the wrapped text a width of its own choosing and
    // measure a pixel taller at some widths than it reports without one,
    // which the toolkit rejects; laid over the text's margin, the icon
    // leaves the text's measure as it is.
    constexpr int kGap = 5;
    auto* row = Gtk::make_managed<Gtk::Overlay>();
    // The margin equals the icon's pixel size plus 5. A size-10 symbol is a 12-pixel image, so the
    // margin is 17.
    text.set_margin_start(icon.get_pixel_size() + kGap);
    row->set_child(text);
    icon.set_halign(Gtk::Align::START);
    icon.set_valign(Gtk::Align::START);
    icon.set_can_target(false);
    row->add_overlay(icon);
    return row;
}

Gtk::Widget* parseMessageRow(const std::string& message, const ThemeColor& color) {
    auto* text = label(MCPShownText::message(message), {10}, color, 0.8);
    text->set_wrap(true);
    text->set_name("mcp-parse-message");
    return besideIcon(*symbol("xmark.circle.fill", 10, color), *text);
}

Gtk::Box* parsedServerRow(const std::string& name) {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 5);
    row->append(*symbol("checkmark.circle.fill", 10, &VR::teal));
    auto* text = label(MCPShownText::name(name), {10, 600, true}, &VR::text0);
    text->set_ellipsize(Pango::EllipsizeMode::END);
    row->append(*text);
    return row;
}

Gtk::Button* addParsedButton(const std::string& text, int padV, std::function<void()> action) {
    auto* add = textButton(text, {10, 600}, &VR::teal, css(&VR::teal, 0.15), 5, padV, 16,
                           std::move(action));
    add->set_name("mcp-add-parsed");
    // The paste box keeps the focus: taking it would end its editing, and its
    // text with it, in the middle of this click.
    add->set_focus_on_click(false);
    add->set_halign(Gtk::Align::START);
    add->set_margin_top(4);
    return add;
}

// The walk goes up from the focus widget because a GTK4 entry keeps its focus on an inner text
// child. It yields nothing when the walk reaches `within` first, when the entry is not inside
// `within`, or when the entry has no name.
std::optional<FocusedEntry> focusedEntry(Gtk::Widget& within) {
    auto* root = within.get_root();
    if (!root)
        return std::nullopt;
    for (Gtk::Widget* w = root->get_focus(); w; w = w->get_parent()) {
        if (w == &within)
            return std::nullopt;
        if (auto* entry = dynamic_cast<Gtk::Entry*>(w)) {
            if (!entry->is_ancestor(within) || entry->get_name().empty())
                return std::nullopt;
            return FocusedEntry{entry->get_name(), entry->get_position()};
        }
    }
    return std::nullopt;
}

namespace {
Gtk::Widget* findNamed(Gtk::Widget& widget, const std::string& name) {
    // Depth-first, parent before children. The first match wins, so names are meant to be unique
    // within `within`.
    if (std::string(widget.get_name()) == name)
        return &widget;
    for (auto* child = widget.get_first_child(); child; child = child->get_next_sibling())
        if (auto* found = findNamed(*child, name))
            return found;
    return nullptr;
}
} // namespace

void restoreFocus(Gtk::Widget& within, const std::optional<FocusedEntry>& focused) {
    if (!focused)
        return;
    // Nothing happens when no widget has the name or the named widget is not an entry.
    if (auto* entry = dynamic_cast<Gtk::Entry*>(findNamed(within, focused->name))) {
        // Focus is taken without selecting the text, then the caret goes back to its saved place.
        entry->grab_focus_without_selecting();
        entry->set_position(focused->position);
    }
}

void setAccessibleLabel(Gtk::Widget& widget, const std::string& text) {
    // -1 ends the property list of the variadic call.
    gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   text.c_str(), -1);
}

// While an idle is pending, further calls are dropped along with their work. Returning false runs
// the work once and disconnects, which frees `pending` for the next call.
void deferOnce(sigc::connection& pending, std::function<void()> work) {
    if (pending.connected())
        return;
    pending = Glib::signal_idle().connect([work = std::move(work)] {
        work();
        return false;
    });
}

// Returns the first entry with this id, or null when none has it.
const MCPServerEntry* listedServer(const MCPServerRegistry& registry, const std::string& id) {
    for (const auto& e : registry.servers())
        if (e.id == id)
            return &e;
    return nullptr;
}

void copyConfig(Gtk::Widget& from, const MCPServerRegistry& registry, const std::string& id) {
    // Nothing is put on the clipboard when configJSON returns no text.
    if (auto text = registry.configJSON(id))
        from.get_clipboard()->set_text(*text);
}

} // namespace vantorel::MCPViewStyle
