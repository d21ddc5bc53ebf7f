// Keeps popovers that are no longer on screen out of the window's input.
//
// GTK 4.8 asks for a made-up pointer motion after each layout, on the
// surface of the widget the pointer was last over. While a popover is open
// under the pointer that is the popover's surface; when the popover closes
// before the motion comes, GTK delivers it to the hidden popover and takes
// that as the pointer's target. Every click in the window then goes to the
// hidden popover, and each later layout asks for the next such motion:
// rows, cards and buttons stay dead until the pointer leaves the window.
// A hidden popover's surface therefore drops pointer motion; the next
// layout's motion then comes on the window, where the pointer really is,
// and GTK picks the target from there.
//
// An open popover whose anchor leaves the screen (its tab or pane hidden
// under it) is unmapped but not closed: it keeps the window's grab, so no
// click or key reaches anything else, and it would show again with its
// anchor. Such a popover is closed.
#pragma once

namespace vantorel {

class HiddenPopovers {
  public:
    // Watches every popover of the process, whoever made it (our menus,
    // GTK's own context menus and drop-downs). Safe to call more than once.
    static void install();
};

} // namespace vantorel
