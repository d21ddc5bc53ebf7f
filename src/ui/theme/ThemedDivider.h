// A horizontal divider as wide as it is offered: the current skin's divider
// image at its height, or a 0.5-point line of its colour (VR::borderWeak
// unless given).
#pragma once

#include "core/ConnectionHolder.h"
#include "core/theme/ThemeColor.h"
#include "core/theme/ThemedStyle.h"
#include "ui/theme/NineSlicePainter.h"

#include <gtkmm/widget.h>

namespace vantorel {

class ThemedDivider : public Gtk::Widget {
  public:
    ThemedDivider();
    explicit ThemedDivider(ThemeColor color);
    ~ThemedDivider() override;

    DividerLook currentLook() const;

  protected:
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

  private:
    ThemeColor color_;
    NineSliceNode chrome_;
    ConnectionHolder connections_;
};

} // namespace vantorel
