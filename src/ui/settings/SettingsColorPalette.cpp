// Colour palette layout and the chooser hand-off.
#include "ui/settings/SettingsColorPalette.h"

#include "core/VR.h"
#include "core/settings/ColorPaletteRules.h"
#include "ui/settings/SettingsWidgets.h"

#include <glibmm/main.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/gestureclick.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <cmath>

namespace vantorel {

// The swatches start empty; follow() ties rebuild to the binding, and rebuild draws them.
SettingsColorPalette::SettingsColorPalette(const std::string& label,
                                           SettingsBinding<std::vector<std::string>> hexColors)
    : Gtk::Box(Gtk::Orientation::VERTICAL, 6), binding_(std::move(hexColors)) {
    set_margin_top(6);
    set_margin_bottom(6);
    auto* title = Gtk::make_managed<Gtk::Label>(label);
    title->add_css_class("vr-row-label");
    title->set_xalign(0);
    append(*title);
    append(swatches_);
    follow(binding_, [this] { rebuild(); });
}

// The pending idle close is disconnected first, so it cannot run after the palette is gone. Then
// any open dialog is hidden and dropped.
SettingsColorPalette::~SettingsColorPalette() {
    pendingClose_.disconnect();
    closeChooser();
}

// Each rebuild replaces every swatch. Each swatch captures its own index and fill colour.
void SettingsColorPalette::rebuild() {
    SettingsWidgets::clear(swatches_);
    const auto colors = binding_.get();
    for (size_t i = 0; i < colors.size(); ++i) {
        auto* swatch = Gtk::make_managed<Gtk::DrawingArea>();
        swatch->set_content_width(kSwatchSize);
        swatch->set_content_height(kSwatchSize);
        swatch->set_tooltip_text(colors[i]);
        // The colour is parsed once here and captured by value, so the draw function does no
        // parsing.
        const RGBA fill = colorFromHex(colors[i]);
        swatch->set_draw_func([fill](const Cairo::RefPtr<Cairo::Context>& cr, int w, int h) {
            // The radius is half the shorter side, less half a pixel, so the 1-pixel ring stays
            // inside the area. For example, 24×24 gives a circle of radius 11.5 centred at (12,
            // 12).
            const double r = std::min(w, h) / 2.0;
            cr->arc(w / 2.0, h / 2.0, r - 0.5, 0, 2 * M_PI);
            // The fill is always opaque. The ring is the text colour at a fifth of that colour's
            // alpha.
            cr->set_source_rgba(fill.red, fill.green, fill.blue, 1);
            cr->fill_preserve();
            const RGBA ring = VR::text0();
            cr->set_source_rgba(ring.red, ring.green, ring.blue, ring.alpha * 0.2);
            cr->set_line_width(1);
            cr->stroke();
        });
        auto click = Gtk::GestureClick::create();
        click->signal_released().connect(
            [this, i](int, double, double) { tapSwatch(static_cast<int>(i)); });
        swatch->add_controller(click);
        swatches_.append(*swatch);
    }
}

// ColorPaletteRules::tapped works out the new edit index from the old one and the tapped index.
// When it gives none, the chooser closes; otherwise a chooser opens for that swatch.
void SettingsColorPalette::tapSwatch(int index) {
    editIndex_ = ColorPaletteRules::tapped(editIndex_, index);
    if (editIndex_)
        openChooser();
    else
        closeChooser();
}

void SettingsColorPalette::choose(const Gdk::RGBA& color) {
    auto colors = binding_.get();
    // Nothing is written when no swatch is open, or when the index no longer fits the list as it
    // is now.
    if (!editIndex_ || *editIndex_ < 0 || static_cast<size_t>(*editIndex_) >= colors.size())
        return;
    // Only red, green and blue are kept, with alpha forced to 1, so the stored value stays an
    // opaque "#rrggbb".
    colors[static_cast<size_t>(*editIndex_)] =
        ColorPaletteRules::toHex({color.get_red(), color.get_green(), color.get_blue(), 1});
    binding_.set(colors);
    if (!binding_.changed)
        rebuild();
}

void SettingsColorPalette::openChooser() {
    // Any earlier dialog is closed first, so at most one chooser exists. An index past the end of
    // the list opens nothing.
    closeChooser();
    const auto colors = binding_.get();
    if (!editIndex_ || static_cast<size_t>(*editIndex_) >= colors.size())
        return;
    chooser_ = std::make_unique<Gtk::ColorChooserDialog>("");
    if (auto* window = dynamic_cast<Gtk::Window*>(get_root()))
        chooser_->set_transient_for(*window);
    chooser_->set_modal(true);
    // Escape and the title bar's close ask the window to close, which would
    // destroy it under the palette that owns it: hidden instead, it answers
    // as Cancel does and goes the same way.
    chooser_->set_hide_on_close(true);
    chooser_->set_use_alpha(true);
    const RGBA now = colorFromHex(colors[static_cast<size_t>(*editIndex_)]);
    Gdk::RGBA shown;
    // The chooser starts at the swatch's colour, fully opaque.
    shown.set_rgba(now.red, now.green, now.blue, 1);
    chooser_->set_rgba(shown);
    // Every response, OK or not, ends the editing: editIndex_ is reset, so the next click on any
    // swatch starts fresh.
    chooser_->signal_response().connect([this](int response) {
        if (response == Gtk::ResponseType::OK)
            choose(chooser_->get_rgba());
        editIndex_.reset();
        // Dropped later: this handler runs inside the dialog.
        pendingClose_ = Glib::signal_idle().connect([this] {
            closeChooser();
            return false;
        });
    });
    chooser_->show();
}

// This does nothing when no chooser is open, so callers run it without checking first.
void SettingsColorPalette::closeChooser() {
    if (chooser_) {
        chooser_->hide();
        chooser_.reset();
    }
}

} // namespace vantorel
