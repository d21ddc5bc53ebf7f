// Wrapped text's height through a scrolled window.
#include "ui/WrappedTextScroller.h"

#include <glibmm/main.h>

#include <algorithm>

namespace vantorel {

WrappedTextScroller::~WrappedTextScroller() {
    // The idle callback captures this; disconnecting keeps it from calling queue_resize on a
    // destroyed widget.
    remeasure_.disconnect();
}

Gtk::SizeRequestMode WrappedTextScroller::get_request_mode_vfunc() const {
    return Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void WrappedTextScroller::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                        int& natural, int& minimumBaseline,
                                        int& naturalBaseline) const {
    // The base measure stands for the minimum and for every case skipped below; only the natural
    // height is replaced.
    Gtk::ScrolledWindow::measure_vfunc(orientation, forSize, minimum, natural, minimumBaseline,
                                       naturalBaseline);
    const Gtk::Widget* content = get_child();
    // Before the first allocation the width is 0, so the base natural height stands until
    // size_allocate_vfunc has a width to measure at.
    if (orientation != Gtk::Orientation::VERTICAL || contentWidth_ <= 0 || !content ||
        !content->get_visible() || !get_propagate_natural_height())
        return;
    int contentMinimum = 0, contentNatural = 0, ignored = 0;
    content->measure(orientation, contentWidth_, contentMinimum, contentNatural, ignored, ignored);
    const int bound = get_max_content_height();
    // E.g. content needing 300 at the last width with a max content height of 200 gives 200, and
    // the rest scrolls; with no bound (-1) it gives 300. Never below the minimum.
    natural = std::max(minimum, bound >= 0 ? std::min(contentNatural, bound) : contentNatural);
}

void WrappedTextScroller::size_allocate_vfunc(int width, int height, int baseline) {
    Gtk::ScrolledWindow::size_allocate_vfunc(width, height, baseline);
    const Gtk::Widget* content = get_child();
    const int contentWidth = content ? content->get_width() : 0;
    // Only a change of the content's width can change its wrapped height, so an unchanged width
    // asks for no new measure.
    if (contentWidth == contentWidth_)
        return;
    contentWidth_ = contentWidth;
    // A new size may not be asked for while sizes are given out.
    if (!remeasure_.connected())
        remeasure_ = Glib::signal_idle().connect([this] {
            queue_resize();
            return false;
        });
}

} // namespace vantorel
