// One tab's pill in the strip, on the skin's tab chrome: icon, name and
// close button. A click selects
// the tab; the pointer entering or leaving reports hovering.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/tabbar/TabStripLayout.h"
#include "ui/theme/ThemedFrame.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <functional>

namespace vantorel {

class TabPill : public ThemedFrame {
  public:
    struct Callbacks {
        std::function<void()> select;
        std::function<void()> close;
        std::function<void(bool inside)> hover;
    };

    TabPill(const SessionTab& tab, Callbacks callbacks);

    void applyLook(const TabStripLayout::PillLook& look, bool isActive, bool isHovered);
    // The tab's name as it is now (a kept pill follows renames).
    void showTab(const SessionTab& tab);
    // Stops reporting clicks and hovering: the pill is leaving the strip.
    void detach() { callbacks_ = {}; }
    const std::string& tabID() const { return tabID_; }
    Gtk::Button& closeButton() { return close_; }

  private:
    std::string tabID_;
    Callbacks callbacks_;
    Gtk::Box content_;
    Gtk::Image icon_;
    Gtk::Label name_;
    Gtk::Button close_;

    // Last, so it goes first: no handler of this view outlives it.
    ConnectionHolder handlers_;
};

} // namespace vantorel
