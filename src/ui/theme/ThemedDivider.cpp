// The themed divider.
#include "ui/theme/ThemedDivider.h"

#include "core/VR.h"
#include "core/skins/SkinManager.h"

#include <gtk/gtk.h>

#include <cmath>

namespace vantorel {

// With no colour given, the flat line uses the theme's borderWeak member, so it follows skin
// switches.
ThemedDivider::ThemedDivider() : ThemedDivider(ThemeColor::member(&VR::borderWeak)) {}

// The ObjectBase name gives this subclass its own registered type name.
ThemedDivider::ThemedDivider(ThemeColor color)
    : Glib::ObjectBase("VantorelThemedDivider"), color_(color) {
    add_css_class("themed-divider");
    // The height can change with the skin, so a change re-measures.
    connections_ += SkinManager::shared().signalChanged().connect([this] { queue_resize(); });
}

// Disconnecting first keeps a skin change from calling queue_resize on a widget that is being
// destroyed.
ThemedDivider::~ThemedDivider() {
    connections_.clear();
}

// Read from the current skin on every call, so measuring and drawing always agree with the skin in
// use without anything being stored.
DividerLook ThemedDivider::currentLook() const {
    return ThemedStyle::divider(SkinManager::shared().currentSkin().chrome, color_);
}

// Only the height is asked for; width stays 0 so the divider takes whatever width it is offered. A
// 0.5-point line gives ceil(0.5) = 1 pixel of height.
void ThemedDivider::measure_vfunc(Gtk::Orientation orientation, int, int& minimum, int& natural,
                                  int& minimumBaseline, int& naturalBaseline) const {
    minimumBaseline = naturalBaseline = -1;
    minimum = natural = 0;
    // Whole pixels for layout; the line itself may be thinner.
    if (orientation == Gtk::Orientation::VERTICAL)
        minimum = natural = static_cast<int>(std::ceil(currentLook().height));
}

void ThemedDivider::snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) {
    const auto look = currentLook();
    const double width = get_width();
    // The skin's divider image is drawn at the full width and the look's height; NineSliceNode
    // reuses its node while image and size stay the same.
    if (look.chrome) {
        chrome_.append(snapshot, *look.chrome, width, look.height);
        return;
    }
    // Dropping the cached node lets go of the image it holds, and a later switch back to chrome
    // paints it anew.
    chrome_.clear();
    const GdkRGBA color{static_cast<float>(look.color.red), static_cast<float>(look.color.green),
                        static_cast<float>(look.color.blue), static_cast<float>(look.color.alpha)};
    // The line starts at the top and is only look.height tall, so under a whole-pixel allocation
    // any remainder stays transparent.
    const graphene_rect_t line =
        GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(look.height));
    gtk_snapshot_append_color(snapshot->gobj(), &color, &line);
}

} // namespace vantorel
