// Edits a list of "#rrggbb" colours: one round swatch each; a click opens the
// colour chooser for that swatch, a second click closes it.
#pragma once

#include "ui/settings/BoundControl.h"

#include <gtkmm/box.h>
#include <gtkmm/colorchooserdialog.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SettingsColorPalette : public Gtk::Box, private BoundControl {
  public:
    SettingsColorPalette(const std::string& label,
                         SettingsBinding<std::vector<std::string>> hexColors);
    ~SettingsColorPalette() override;

    std::optional<int> editIndex() const { return editIndex_; }
    // What a click on the swatch does.
    void tapSwatch(int index);
    // What a colour chosen for the open swatch does.
    void choose(const Gdk::RGBA& color);

    static constexpr int kSwatchSize = 24;

  private:
    void rebuild();
    void openChooser();
    void closeChooser();

    SettingsBinding<std::vector<std::string>> binding_;
    Gtk::Box swatches_{Gtk::Orientation::HORIZONTAL, 8};
    std::optional<int> editIndex_;
    std::unique_ptr<Gtk::ColorChooserDialog> chooser_;
    sigc::connection pendingClose_;
};

} // namespace vantorel
