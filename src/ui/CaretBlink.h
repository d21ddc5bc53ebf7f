// The text caret blinks on and off, two frames a cycle.
//
// GTK 4.8 fades the caret of a focused entry or text view in and out,
// which draws the window at the full frame rate for as long as the caret
// blinks (ten seconds after each key by default): with the software
// renderer every one of those frames walks the whole window. Here GTK's own
// blink is switched off and the focused text widget's caret is hidden and
// shown on a timer instead, with the desktop's blink time and time-out; the
// terminal blinks its cursor itself, as the desktop asks.
#pragma once

namespace vantorel {

class CaretBlink {
  public:
    // Watches every window of the process. Safe to call more than once.
    static void install();
    // Whether the desktop asked for blinking carets when the app started
    // (read before GTK's own blink is turned off).
    static bool desktopBlinks();
    // The CSS class that hides an entry's caret while it is off (a text
    // view's is hidden through its cursor-visible property).
    static constexpr const char* kHiddenClass = "vr-caret-off";
};

} // namespace vantorel
