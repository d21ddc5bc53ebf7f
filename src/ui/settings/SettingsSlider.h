// A labelled slider bound to a number, with a fixed-width read-out of the
// bound value itself.
#pragma once

#include "ui/settings/BoundControl.h"
#include "ui/settings/SettingsRow.h"

#include <gtkmm/eventcontroller.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <vector>

namespace vantorel {

class SettingsSlider : public SettingsRow, private BoundControl {
  public:
    SettingsSlider(const std::string& label, const std::optional<std::string>& help,
                   SettingsBinding<double> value, double lower, double upper, double step,
                   const std::string& format, const std::string& unit);
    Gtk::Scale& control() { return scale_; }
    std::string readoutText() const { return readout_.get_text(); }

    static constexpr int kMaxSliderWidth = 160;
    static constexpr int kReadoutWidth = 40;

  private:
    void takeTheWheelOnlyWithFocus();

    Gtk::Box box_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Scale scale_;
    Gtk::Label readout_;
    SettingsBinding<double> binding_;
    double lower_;
    double step_;
    std::string format_;
    std::string unit_;
    // The scale's own wheel handlers, live only while it has the focus.
    std::vector<Glib::RefPtr<Gtk::EventController>> wheel_;
};

} // namespace vantorel
