// A 1-high rule fading in through purple and teal.
#include "ui/status/GradientAccentLine.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"

namespace vantorel {

GradientAccentLine::GradientAccentLine() {
    set_content_height(1);
    set_hexpand(true);
    set_draw_func(sigc::mem_fun(*this, &GradientAccentLine::draw));
    // Purple and teal are read again at each draw, so a skin change only needs a redraw. The
    // connection is kept in connections_ with the widget.
    connections_ += SkinManager::shared().signalChanged().connect([this] { queue_draw(); });
}

void GradientAccentLine::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const RGBA purple = VR::purple(), teal = VR::teal();
    auto gradient = Cairo::LinearGradient::create(0, 0, width, 0);
    // Leading to trailing edge; mirrored under a right-to-left layout.
    const bool rtl = get_direction() == Gtk::TextDirection::RTL;
    // Under right-to-left each offset is mirrored: the stop at one third lands at two thirds, so
    // purple peaks nearer the right edge.
    const auto at = [rtl](double offset) { return rtl ? 1 - offset : offset; };
    // Both ends are fully transparent, so the rule fades out at its edges. The skin colours' own
    // alpha is ignored here.
    gradient->add_color_stop_rgba(at(0), purple.red, purple.green, purple.blue, 0);
    gradient->add_color_stop_rgba(at(1.0 / 3), purple.red, purple.green, purple.blue, 0.6);
    gradient->add_color_stop_rgba(at(2.0 / 3), teal.red, teal.green, teal.blue, 0.5);
    gradient->add_color_stop_rgba(at(1), teal.red, teal.green, teal.blue, 0);
    cr->set_source(gradient);
    cr->rectangle(0, 0, width, height);
    cr->fill();
}

} // namespace vantorel
