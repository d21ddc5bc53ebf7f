// Small building blocks the MCP views share: skin colours as CSS, labels,
// symbols, pills, dots and the clipboard copy. Colours given as theme
// members (&VR::teal) are named in the widgets' CSS and follow skin and mode
// switches by themselves: the views need not restyle or rebuild on a switch.
#pragma once

#include "core/Color.h"
#include "core/theme/ThemeColor.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <sigc++/connection.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {
class MCPServerRegistry;
class MCPStatusDot;
struct MCPServerEntry;
} // namespace vantorel

namespace vantorel::MCPViewStyle {

// The colour at `opacity` times its alpha, as CSS: a named skin colour for
// a theme member, "rgba(r,g,b,a)" for a fixed one.
std::string css(const ThemeColor& color, double opacity = 1);
// Sets the CSS declarations of this one widget (not its children),
// replacing what an earlier call set.
void paint(Gtk::Widget& widget, const std::string& declarations);

struct Font {
    double size = 10;
    int weight = 400;
    bool monospace = false;
    bool italic = false;
};
// Paints a label's font and colour (again, after a skin change).
void styleLabel(Gtk::Label& label, const Font& font, const ThemeColor& color, double opacity = 1,
                const std::string& extra = {});
// `extra` adds declarations (padding, background) to the label's own.
Gtk::Label* label(const std::string& text, const Font& font, const ThemeColor& color,
                  double opacity = 1, const std::string& extra = {});
// A label on a rounded background of its colour: badges, counts, pills.
void styleBadge(Gtk::Label& label, const Font& font, const ThemeColor& color, double opacity,
                double fillOpacity, const std::string& padding, int radius);
Gtk::Label* badge(const std::string& text, const Font& font, const ThemeColor& color,
                  double opacity, double fillOpacity, const std::string& padding, int radius);
Gtk::Image* symbol(const std::string& name, double size, const ThemeColor& color,
                   double opacity = 1);
// A flat button showing `content`; plain, without the toolkit's chrome.
Gtk::Button* plainButton(Gtk::Widget& content, std::function<void()> action);
// A text button with a rounded background.
Gtk::Button* textButton(const std::string& text, const Font& font, const ThemeColor& textColor,
                        const std::string& background, int radius, int padV, int padH,
                        std::function<void()> action);
// A filled circle, optionally with a soft glow; drawn again on a switch.
MCPStatusDot* dot(int diameter, const ThemeColor& fill,
                  std::optional<ThemeColor> glow = std::nullopt, int glowRadius = 0);
// A rounded panel: fill, border, radius, border width.
void panel(Gtk::Widget& widget, const ThemeColor& fill, const ThemeColor& border, int radius,
           double borderWidth = 0.5);

// A right-aligned field label of the given width and font, then a framed
// one-line entry editing `text` (which must outlive the entry).
Gtk::Widget* editField(const std::string& name, std::string& text, const std::string& hint,
                       int labelWidth, const Font& labelFont, const std::string& entryName);
// An icon before a wrapped text, top-aligned, without a row box.
Gtk::Widget* besideIcon(Gtk::Image& icon, Gtk::Label& text);
// The paste result's rows: a parser message, or a found server's name line
// (icon, monospaced name, and for the page its transport).
Gtk::Widget* parseMessageRow(const std::string& message, const ThemeColor& color);
Gtk::Box* parsedServerRow(const std::string& name);
// The add button under the parsed servers.
Gtk::Button* addParsedButton(const std::string& text, int padV, std::function<void()> action);

// The named entry inside `within` that has the keyboard focus, and its
// cursor; rebuilt views put both back so a list update never steals typing.
struct FocusedEntry {
    std::string name;
    int position = 0;
};
std::optional<FocusedEntry> focusedEntry(Gtk::Widget& within);
void restoreFocus(Gtk::Widget& within, const std::optional<FocusedEntry>& focused);

void setAccessibleLabel(Gtk::Widget& widget, const std::string& text);

// Runs `work` once on the next idle turn, unless `pending` already holds a
// queued run: views rebuild there, never inside the signal that asked.
void deferOnce(sigc::connection& pending, std::function<void()> work);

// The registry's entry for server `id`; none when it is not listed.
const MCPServerEntry* listedServer(const MCPServerRegistry& registry, const std::string& id);

// Puts one server's configuration on the clipboard; nothing for unknown ids.
void copyConfig(Gtk::Widget& from, const MCPServerRegistry& registry, const std::string& id);

} // namespace vantorel::MCPViewStyle
