// Slider row.
#include "ui/settings/SettingsSlider.h"

#include "core/settings/SliderReadout.h"

#include <giomm/listmodel.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/eventcontrollerscroll.h>

#include <cmath>

namespace vantorel {

SettingsSlider::SettingsSlider(const std::string& label, const std::optional<std::string>& help,
                               SettingsBinding<double> value, double lower, double upper,
                               double step, const std::string& format, const std::string& unit)
    : SettingsRow(label, help), binding_(std::move(value)), lower_(lower), step_(step),
      format_(format), unit_(unit) {
    setControl(box_);
    scale_.set_adjustment(Gtk::Adjustment::create(lower, lower, upper, step, step, 0));
    scale_.set_draw_value(false);
    scale_.set_size_request(kMaxSliderWidth, -1);
    scale_.add_css_class("vr-slider");
    readout_.set_size_request(kReadoutWidth, -1);
    readout_.set_xalign(1);
    readout_.set_ellipsize(Pango::EllipsizeMode::END);
    readout_.set_max_width_chars(1);
    readout_.add_css_class("vr-readout");
    box_.append(scale_);
    box_.append(readout_);
    hold(scale_.signal_value_changed().connect([this] {
        if (refreshing_)
            return;
        // Steps count from the lower end of the range.
        const double snapped =
            step_ > 0 ? lower_ + std::round((scale_.get_value() - lower_) / step_) * step_
                      : scale_.get_value();
        binding_.set(snapped);
        readout_.set_text(SliderReadout::text(format_, binding_.get(), unit_));
    }));
    follow(binding_, [this] {
        scale_.set_value(binding_.get());
        readout_.set_text(SliderReadout::text(format_, binding_.get(), unit_));
    });
    takeTheWheelOnlyWithFocus();
}

// GtkRange turns its value on every wheel notch over it and stops the event
// there, so a page scrolled past a slider would catch on it and change the
// setting behind the user's back. Its wheel handler is switched off until the
// user has picked the slider (a click or Tab focuses it); meanwhile the notch
// bubbles on to the scrolled window around the form.
void SettingsSlider::takeTheWheelOnlyWithFocus() {
    const auto controllers = scale_.observe_controllers();
    for (guint i = 0; i < controllers->get_n_items(); ++i)
        if (auto scroll =
                std::dynamic_pointer_cast<Gtk::EventControllerScroll>(controllers->get_object(i)))
            wheel_.push_back(scroll);
    const auto apply = [this] {
        for (const auto& wheel : wheel_)
            wheel->set_propagation_phase(scale_.has_focus() ? Gtk::PropagationPhase::BUBBLE
                                                            : Gtk::PropagationPhase::NONE);
    };
    hold(scale_.property_has_focus().signal_changed().connect(apply));
    apply();
}

} // namespace vantorel
