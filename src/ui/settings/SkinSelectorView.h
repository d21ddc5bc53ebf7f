// The look chooser of the application settings' appearance section: the
// built-in theme card, the dark and light switch, and one card per skin
// package found. A choice takes effect at once and is stored in the
// configuration by the selector itself; it never marks a settings form dirty.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/skins/SkinSelectorModel.h"

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/image.h>

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ThemedFrame;

class SkinSelectorView : public Gtk::Box {
  public:
    SkinSelectorView();
    ~SkinSelectorView() override;

  private:
    // A card's widgets whose look follows whether it is the active one.
    struct CardMarks {
        std::optional<std::string> id;
        Gtk::Button* button = nullptr;
        ThemedFrame* panel = nullptr;
        Gtk::Image* check = nullptr;
        // Some swatches show the current skin's colours.
        std::vector<Gtk::DrawingArea*> swatches;
        std::vector<RGBA> colors;
    };
    struct ModeMarks {
        bool isDark = true;
        Gtk::Button* button = nullptr;
    };

    void scheduleRebuild();
    void rebuild();
    // Marks the active skin and mode on the widgets there are, in place: a
    // click changes the marks in the same frame as the look.
    void updateMarks();
    // Repaints the swatches whose colours the skin or mode change moved.
    void updateSwatches();
    Gtk::Widget* modeRow();
    Gtk::Widget* modeButton(const char* label, const char* symbol, bool isDark);
    Gtk::Widget* card(const SkinSelectorModel::Card& card);

    SkinSelectorModel model_;
    std::vector<CardMarks> cards_;
    std::vector<ModeMarks> modes_;
    ConnectionHolder connections_;
    sigc::connection pendingRebuild_;
};

} // namespace vantorel
