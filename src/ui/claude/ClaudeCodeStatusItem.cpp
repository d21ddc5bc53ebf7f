// One Claude Code tab in the session sidebar with its status badge.
#include "ui/claude/ClaudeCodeStatusItem.h"

#include "core/BidiIsolation.h"
#include "core/StatusMarkStyle.h"
#include "core/skins/SkinManager.h"
#include "ui/claude/ClaudeViewStyle.h"
#include "ui/status/WidgetCss.h"
#include "ui/theme/SymbolIcons.h"

namespace vantorel {

// A row of sparkles, the tab name filling the space, and the status badge at the end.
ClaudeCodeStatusItem::ClaudeCodeStatusItem(const std::string& tabName,
                                           const ClaudeSessionState::Status& status,
                                           bool isActiveTab, const RGBA& sessionColor)
    : Gtk::Box(Gtk::Orientation::HORIZONTAL, 7) {
    // Installs the shared Claude view style sheet before the classes added below are used.
    ClaudeViewStyle::install();
    add_css_class("claude-pill");
    sparkles_.set_from_icon_name(SymbolIcons::iconName("sparkles"));
    name_.add_css_class("claude-pill-name");
    name_.set_hexpand(true);
    name_.set_xalign(0);
    name_.set_single_line_mode(true);
    name_.set_ellipsize(Pango::EllipsizeMode::END);
    badge_.set_valign(Gtk::Align::CENTER);
    append(sparkles_);
    append(name_);
    append(badge_);
    set(tabName, status, isActiveTab, sessionColor);
    // A skin change reruns restyle, since its colours are set in code, not in the style sheet; the
    // holder drops the connection with the item.
    connections_ += SkinManager::shared().signalChanged().connect([this] { restyle(); });
}

void ClaudeCodeStatusItem::set(const std::string& tabName, const ClaudeSessionState::Status& status,
                               bool isActiveTab, const RGBA& sessionColor) {
    // Isolated so a right-to-left tab name cannot reorder the text next to it.
    name_.set_text(BidiIsolation::isolate(tabName));
    // Removed as well as added, so a reused item that stops being the active tab loses the class.
    isActiveTab ? name_.add_css_class("active") : name_.remove_css_class("active");
    badge_.set_text(status.shortLabel());
    // Kept so restyle can run again on a skin change without a call to set.
    status_ = status;
    sessionColor_ = sessionColor;
    restyle();
}

void ClaudeCodeStatusItem::restyle() {
    // One colour from status and session colour tints the badge text, with the same colour at 12%
    // as its background.
    const RGBA c = StatusMarkStyle::pillColor(status_, sessionColor_);
    // Each widget carries its own CSS, so restyle overwrites its rule instead of adding one per
    // call.
    WidgetCss::setOwnCss(sparkles_, "* { -gtk-icon-size: 8px; color: " +
                                        WidgetCss::color(sessionColor_, 0.6) + "; }");
    WidgetCss::setOwnCss(badge_, "* { font-family: monospace; font-size: 9px; font-weight: 500; "
                                 "padding: 2px 5px; border-radius: 999px; color: " +
                                     WidgetCss::color(c) +
                                     "; background-color: " + WidgetCss::color(c, 0.12) + "; }");
}

} // namespace vantorel
