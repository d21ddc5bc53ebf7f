// The themed style container: chrome or flat drawing behind one child.
#include "ui/theme/ThemedFrame.h"

#include "core/skins/SkinManager.h"
#include "ui/theme/GdkColor.h"

#include <gtk/gtk.h>
#include <gtkmm/eventcontrollermotion.h>

namespace vantorel {

ThemedFrame::ThemedFrame(ThemedStyle style)
    : Glib::ObjectBase("VantorelThemedFrame"), style_(std::move(style)) {
    add_css_class("themed-frame");
    auto motion = Gtk::EventControllerMotion::create();
    connections_ += motion->signal_enter().connect([this](double, double) { setHovered(true); });
    connections_ += motion->signal_leave().connect([this] { setHovered(false); });
    add_controller(motion);
    connections_ += SkinManager::shared().signalChanged().connect([this] { queue_draw(); });
    // A managed frame is deleted only when GTK finalises it, after the check
    // for leftover children; let go of the child when it is disposed instead.
    signal_destroy().connect([this] { releaseChild(); });
}

// The child is always read from the toolkit's own list rather than kept as
// a pointer: a child that is a C++ member of a containing view may be
// destroyed before this frame lets go of it.
void ThemedFrame::releaseChild() {
    if (auto* c = child())
        c->unparent();
}

Gtk::Widget* ThemedFrame::child() const {
    // After disposal (the destructor of a managed frame) there is no C object.
    if (!gobj())
        return nullptr;
    return const_cast<ThemedFrame*>(this)->get_first_child();
}

ThemedFrame::~ThemedFrame() {
    connections_.clear();
    releaseChild();
}

void ThemedFrame::setChild(Gtk::Widget& child) {
    if (this->child() == &child)
        return;
    releaseChild();
    child.set_parent(*this);
}

void ThemedFrame::setStyle(const ThemedStyle& style) {
    style_ = style;
    queue_draw();
}

void ThemedFrame::setActive(bool active) {
    if (style_.isActive() == active)
        return;
    style_.setActive(active);
    queue_draw();
}

void ThemedFrame::setHovered(bool hovered) {
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    queue_draw();
}

ThemedLook ThemedFrame::currentLook() const {
    return style_.look(SkinManager::shared().currentSkin().chrome, hovered_);
}

Gtk::SizeRequestMode ThemedFrame::get_request_mode_vfunc() const {
    const Gtk::Widget* c = child();
    return c ? c->get_request_mode() : Gtk::SizeRequestMode::CONSTANT_SIZE;
}

void ThemedFrame::measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum,
                                int& natural, int& minimumBaseline, int& naturalBaseline) const {
    minimum = natural = 0;
    minimumBaseline = naturalBaseline = -1;
    if (const Gtk::Widget* c = child(); c && c->get_visible())
        c->measure(orientation, forSize, minimum, natural, minimumBaseline, naturalBaseline);
}

void ThemedFrame::size_allocate_vfunc(int width, int height, int baseline) {
    if (Gtk::Widget* c = child(); c && c->get_visible())
        c->size_allocate(Gtk::Allocation(0, 0, width, height), baseline);
}

void ThemedFrame::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const double width = get_width();
    const double height = get_height();
    const ThemedLook look = currentLook();
    if (look.chrome) {
        // Chrome is never clipped: its own transparency shapes the element.
        chrome_.append(snapshot, *look.chrome, width, height);
        if (Gtk::Widget* c = child())
            snapshot_child(*c, snapshot);
        return;
    }
    chrome_.clear();

    GtkSnapshot* s = snapshot->gobj();
    const graphene_rect_t bounds =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GskRoundedRect shape;
    gsk_rounded_rect_init_from_rect(&shape, &bounds, static_cast<float>(look.cornerRadius));
    gtk_snapshot_push_rounded_clip(s, &shape);
    const GdkRGBA fill = gdkColor(look.fill);
    if (fill.alpha > 0)
        gtk_snapshot_append_color(s, &fill, &bounds);
    if (Gtk::Widget* c = child())
        snapshot_child(*c, snapshot);
    gtk_snapshot_pop(s);

    const GdkRGBA border = gdkColor(look.border);
    if (look.borderWidth > 0 && border.alpha > 0) {
        // Centred on the outline: half the line inside the shape, half outside.
        const float half = static_cast<float>(look.borderWidth / 2);
        GskRoundedRect outline = shape;
        gsk_rounded_rect_shrink(&outline, -half, -half, -half, -half);
        const float w = static_cast<float>(look.borderWidth);
        const float widths[4] = {w, w, w, w};
        const GdkRGBA colors[4] = {border, border, border, border};
        gtk_snapshot_append_border(s, &outline, widths, colors);
    }
}

} // namespace vantorel
