// Tab pill widgets and pointer handling.
#include "ui/tabbar/TabPill.h"

#include "core/BidiIsolation.h"
#include "core/VR.h"
#include "ui/tabbar/TabBarStyle.h"
#include "ui/theme/SymbolIcons.h"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>
#include <gtkmm/gestureclick.h>

namespace vantorel {

namespace {
constexpr int kSpacing = 8;
// The padding is applied as margins on the content box, because the pill's chrome is drawn by the
// ThemedFrame around it.
constexpr int kPaddingX = 14;
constexpr int kPaddingY = 7;
constexpr double kCornerRadius = 6;

// Hover adds a fill only while hovered; otherwise a default-constructed ThemeColor is passed in
// its place.
ThemedStyle pillStyle(bool isActive, bool isHovered) {
    return ThemedStyle::tab(isActive, ThemeColor::member(&VR::overlay6),
                            isHovered ? ThemeColor::member(&VR::overlay3) : ThemeColor(),
                            ThemeColor::member(&VR::overlay8), kCornerRadius);
}

// Removes every role's class before adding the wanted one, so exactly one colour class remains.
// Without this, a change of colour would leave two competing classes on the widget.
void setColor(Gtk::Widget& widget, TabBarColor color) {
    for (auto role : {TabBarColor::text0, TabBarColor::text1, TabBarColor::text2,
                      TabBarColor::text3, TabBarColor::teal})
        widget.remove_css_class(TabBarStyle::colorClass(role));
    widget.add_css_class(TabBarStyle::colorClass(color));
}

void setClass(Gtk::Widget& widget, const char* name, bool on) {
    if (on)
        widget.add_css_class(name);
    else
        widget.remove_css_class(name);
}
} // namespace

// Starts with the inactive, unhovered style. The first applyLook replaces it with the real state.
TabPill::TabPill(const SessionTab& tab, Callbacks callbacks)
    : ThemedFrame(pillStyle(false, false)), tabID_(tab.id), callbacks_(std::move(callbacks)),
      content_(Gtk::Orientation::HORIZONTAL, kSpacing) {
    add_css_class("vr-tab-pill");
    // The content's margins are the padding inside the chrome.
    content_.set_margin_start(kPaddingX);
    content_.set_margin_end(kPaddingX);
    content_.set_margin_top(kPaddingY);
    content_.set_margin_bottom(kPaddingY);
    setChild(content_);
    set_valign(Gtk::Align::CENTER);
    icon_.add_css_class("vr-tab-icon");
    name_.add_css_class("vr-tab-name");
    name_.set_single_line_mode(true);
    showTab(tab);
    close_.add_css_class("vr-tab-close");
    close_.set_has_frame(false);
    // Clicking the close button therefore does not pull keyboard focus onto it.
    close_.set_focus_on_click(false);
    close_.set_icon_name(SymbolIcons::iconName("xmark.circle.fill"));
    // The button shows only an icon, so it is given an accessible name explicitly.
    gtk_accessible_update_property(GTK_ACCESSIBLE(close_.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                   "Close tab", -1);
    // Each handler checks its callback first, because detach empties the callbacks while the
    // widget can still receive events.
    handlers_ += close_.signal_clicked().connect([this] {
        if (callbacks_.close)
            callbacks_.close();
    });
    content_.append(icon_);
    content_.append(name_);
    content_.append(close_);

    auto click = Gtk::GestureClick::create();
    click->set_button(GDK_BUTTON_PRIMARY);
    // Only the primary button selects, and only on a single press. The release of a double click's
    // second press, with presses equal to 2, is ignored.
    handlers_ += click->signal_released().connect([this](int presses, double, double) {
        if (presses == 1 && callbacks_.select)
            callbacks_.select();
    });
    add_controller(click);
    auto motion = Gtk::EventControllerMotion::create();
    handlers_ += motion->signal_enter().connect([this](double, double) {
        if (callbacks_.hover)
            callbacks_.hover(true);
    });
    handlers_ += motion->signal_leave().connect([this] {
        if (callbacks_.hover)
            callbacks_.hover(false);
    });
    add_controller(motion);
}

// Compares against the bidi-isolated text actually held by the label, so a kept pill whose
// nickname has not changed is not reset.
void TabPill::showTab(const SessionTab& tab) {
    const std::string shown = BidiIsolation::isolate(tab.nickname);
    if (name_.get_text().raw() != shown)
        name_.set_text(shown);
}

// Runs on each refresh. Every setter replaces the previous state rather than adding to it, so
// calling it repeatedly with the same look changes nothing.
void TabPill::applyLook(const TabStripLayout::PillLook& look, bool isActive, bool isHovered) {
    icon_.set_from_icon_name(SymbolIcons::iconName(look.icon));
    setColor(icon_, look.iconColor);
    icon_.set_opacity(look.iconOpacity);
    setColor(name_, look.nameColor);
    setClass(name_, "medium", look.nameMedium);
    setClass(*this, "active", isActive);
    setStyle(pillStyle(isActive, isHovered));
    close_.set_visible(look.hasCloseButton);
    // The close symbol is always text2, whatever the look says about the icon and name.
    setColor(close_, TabBarColor::text2);
    // A concealed button keeps its place and lets clicks through to the pill.
    setClass(close_, "concealed", !look.closeButtonVisible);
    // Without this, a transparent button would still swallow clicks meant to select the tab.
    close_.set_can_target(look.closeButtonVisible);
}

} // namespace vantorel
