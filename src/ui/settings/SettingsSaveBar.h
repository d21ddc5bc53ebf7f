// The bar at the foot of a settings editor: the last error, Revert and Save.
// It takes no space while nothing is unsaved and slides in when that changes.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class SettingsSaveBar : public Gtk::Revealer {
  public:
    SettingsSaveBar(std::function<void()> onSave, std::function<void()> onRevert);
    void show(bool isDirty, const std::optional<std::string>& error);

    bool isShown() const { return get_reveal_child(); }
    std::string errorText() const { return error_.get_visible() ? error_.get_text() : ""; }
    Gtk::Button& saveButton() { return save_; }
    Gtk::Button& revertButton() { return revert_; }

    static constexpr int kAnimationMilliseconds = 150;

  private:
    Gtk::Box row_{Gtk::Orientation::HORIZONTAL, 12};
    Gtk::Box errorIcon_;
    Gtk::Label error_;
    Gtk::Button revert_{"Revert"};
    Gtk::Button save_{"Save"};
};

} // namespace vantorel
