// The context window's fill bar.
#include "ui/claude/ContextBar.h"

#include "core/VR.h"
#include "core/claude/ClaudeInfoIslandModel.h"
#include "core/skins/SkinManager.h"
#include "ui/status/WidgetCss.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

// The bar keeps a fixed height and stretches across its row. It redraws on a skin change because
// both colours are read from VR in draw().
ContextBar::ContextBar(double fraction) : fraction_(fraction) {
    set_content_height(kHeight);
    set_hexpand(true);
    set_draw_func(sigc::mem_fun(*this, &ContextBar::draw));
    connections_ += SkinManager::shared().signalChanged().connect([this] { queue_draw(); });
}

void ContextBar::setFraction(double fraction) {
    // An exact match skips the redraw when the same fraction arrives again.
    if (fraction == fraction_)
        return;
    fraction_ = fraction;
    queue_draw();
}

void ContextBar::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    // The full-width track is painted first, and the fill is painted over it.
    WidgetCss::addRoundedRect(cr, 0, 0, width, height, kCornerRadius);
    WidgetCss::setSource(cr, VR::overlay6());
    cr->fill();

    // The model supplies both the fill width and the amber choice. The gradient runs from x 0 to
    // the fill's end, from 70 % of the colour's alpha up to its full alpha.
    const double fill = ClaudeInfoIslandModel::barFillWidth(width, fraction_);
    const RGBA c = ClaudeInfoIslandModel::barIsAmber(fraction_) ? VR::amber() : VR::teal();
    auto gradient = Cairo::LinearGradient::create(0, 0, fill, 0);
    gradient->add_color_stop_rgba(0, c.red, c.green, c.blue, c.alpha * 0.7);
    gradient->add_color_stop_rgba(1, c.red, c.green, c.blue, c.alpha);
    WidgetCss::addRoundedRect(cr, 0, 0, fill, height, kCornerRadius);
    cr->set_source(gradient);
    cr->fill();
}

} // namespace vantorel
