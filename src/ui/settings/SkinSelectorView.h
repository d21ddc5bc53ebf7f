// The look chooser of the application settings' appearance section: the
// built-in theme card, the dark and light switch, and one card per skin
// package found. A choice takes effect at once and is stored in the
// configuration by the selector itself; it never marks a settings form dirty.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/skins/SkinSelectorModel.h"

#include <gtkmm/box.h>

#include <optional>
#include <string>

namespace vantorel {

class SkinSelectorView : public Gtk::Box {
  public:
    SkinSelectorView();
    ~SkinSelectorView() override;

  private:
    void scheduleRebuild();
    void rebuild();
    Gtk::Widget* modeRow();
    Gtk::Widget* modeButton(const char* label, const char* symbol, bool isDark);
    Gtk::Widget* card(const SkinSelectorModel::Card& card);

    SkinSelectorModel model_;
    ConnectionHolder connections_;
    sigc::connection pendingRebuild_;
};

} // namespace vantorel
