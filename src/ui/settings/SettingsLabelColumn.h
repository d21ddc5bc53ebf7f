// The label column of a settings row: one fixed width whatever the row
// offers or asks, its label and help wrapping inside it.
#pragma once

#include <gtkmm/label.h>
#include <gtkmm/widget.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {

class SettingsLabelColumn : public Gtk::Widget {
  public:
    SettingsLabelColumn(int width, const std::string& label,
                        const std::optional<std::string>& help);
    ~SettingsLabelColumn() override;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;

  private:
    void releaseLabels();
    // The shown labels from the top, each with its height at the column's width.
    std::vector<std::pair<Gtk::Label*, int>> stacked() const;

    int width_;
    Gtk::Label label_;
    std::unique_ptr<Gtk::Label> help_;
};

} // namespace vantorel
