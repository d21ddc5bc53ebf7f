// The narrow rounded accent bar beside an active row.
#include "ui/status/ActivePill.h"

#include "ui/status/WidgetCss.h"

#include <algorithm>
#include <cmath>

namespace vantorel {

ActivePill::ActivePill(const RGBA& color, bool fullHeight)
    : color_(color), fullHeight_(fullHeight) {
    set_content_width(kWidth);
    set_vexpand(false);
    set_valign(Gtk::Align::FILL);
    set_draw_func(sigc::mem_fun(*this, &ActivePill::draw));
}

void ActivePill::setColor(const RGBA& color) {
    color_ = color;
    queue_draw();
}

// Takes the offered height, capped at 20 unless full height, centred.
void ActivePill::draw(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
    const double h = fullHeight_ ? height : std::min<double>(height, kMaxHeight);
    const double y = (height - h) / 2;
    WidgetCss::addRoundedRect(cr, 0, y, width, h, kCornerRadius);
    WidgetCss::setSource(cr, color_);
    cr->fill();
}

} // namespace vantorel
