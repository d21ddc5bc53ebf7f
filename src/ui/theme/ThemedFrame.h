// A one-child container that draws a themed style behind its child: the
// current skin's chrome image for the style as a nine-slice background, or a
// flat rounded rectangle with the style's colours. It redraws itself when
// the skin or the mode changes and when the pointer enters or leaves.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/theme/ThemedStyle.h"
#include "ui/theme/NineSlicePainter.h"

#include <gtkmm/widget.h>

namespace vantorel {

class ThemedFrame : public Gtk::Widget {
  public:
    explicit ThemedFrame(ThemedStyle style);
    ~ThemedFrame() override;

    // The frame takes the child; its margins are the padding inside the
    // frame, so they set how far the chrome reaches around the content.
    void setChild(Gtk::Widget& child);
    Gtk::Widget* child() const;

    const ThemedStyle& style() const { return style_; }
    void setStyle(const ThemedStyle& style);
    // For tabs: the active or inactive look.
    void setActive(bool active);

    bool isHovered() const { return hovered_; }
    // The look drawn now, from the current skin.
    ThemedLook currentLook() const;

  protected:
    Gtk::SizeRequestMode get_request_mode_vfunc() const override;
    void measure_vfunc(Gtk::Orientation orientation, int forSize, int& minimum, int& natural,
                       int& minimumBaseline, int& naturalBaseline) const override;
    void size_allocate_vfunc(int width, int height, int baseline) override;
    void snapshot_vfunc(const Glib::RefPtr<Gtk::Snapshot>& snapshot) override;

  private:
    void setHovered(bool hovered);
    void releaseChild();

    ThemedStyle style_;
    bool hovered_ = false;
    NineSliceNode chrome_;
    ConnectionHolder connections_;
};

} // namespace vantorel
