// The themed styles every pane takes its look from. Each draws the current
// skin's chrome image for its element as a nine-slice background when the
// skin has one, and flat colours otherwise, and follows skin and mode
// changes by itself.
//
// How a pane uses them (colours are read when drawing, so pass theme members
// as ThemeColor::member(&VR::purple, 0.1) rather than a colour read once):
//
//   auto* card = themedPanel(contentBox, ThemeColor::member(&VR::bg1),
//                            ThemeColor::member(&VR::borderDefault), 10, 0.5);
//   contentBox.set_margin(16);          // the padding inside the panel
//   column.append(*card);
//
//   auto* save = themedButton(label, ThemeColor::member(&VR::teal), 5);
//   save->signal_clicked().connect(...);
//
//   auto* tab = themedTab(row, isActive, ThemeColor::member(&VR::overlay6), ...);
//   tab->setActive(false);              // when another tab is selected
//
//   applyThemedStyle(existingButton, ThemedStyle::button(ThemeColor::member(&VR::overlay6), 5));
//
//   auto* field = themedInput(entry, ThemeColor::member(&VR::borderDefault), 4);
//   column.append(*Gtk::make_managed<ThemedDivider>());
//
// The functions return managed widgets that own the content passed in; put
// the returned widget where the content would have gone.
#pragma once

#include "core/theme/ThemeColor.h"
#include "ui/theme/ThemedFrame.h"

#include <gtkmm/button.h>

namespace vantorel {

// Panels: the panel image (the hover image while the pointer is over it,
// when the skin has both), else `fill` clipped to a rounded rectangle and
// stroked with `border`.
ThemedFrame* themedPanel(Gtk::Widget& content, ThemeColor fill, ThemeColor border,
                         double cornerRadius, double borderWidth);

// A button without toolkit chrome whose whole rectangle is the click area:
// the button image (hover image under the pointer), else `fill`, a fifth
// more opaque under the pointer.
Gtk::Button* themedButton(Gtk::Widget& content, ThemeColor fill, double cornerRadius);

// Tabs: the active image for an active tab (else the tab image), the tab
// image for an inactive one; flat with `activeBg` and a 0.5 border or with
// `inactiveBg` and no visible border. Change with ThemedFrame::setActive.
ThemedFrame* themedTab(Gtk::Widget& content, bool isActive, ThemeColor activeBg,
                       ThemeColor inactiveBg, ThemeColor borderColor, double cornerRadius);

// Input fields (entries, text views): the field loses its toolkit frame and
// lies on the input image, or on VR::bg0 with a 0.5 border.
ThemedFrame* themedInput(Gtk::Widget& field, ThemeColor border, double cornerRadius);

// Restyles an existing button in place: its child moves into a frame of the
// given style (ThemedStyle::button(...), ThemedStyle::tab(...)) and the
// button loses its toolkit chrome. Set the button's label or icon first;
// setting them later replaces the frame.
ThemedFrame* applyThemedStyle(Gtk::Button& button, const ThemedStyle& style);

// A button that draws nothing of its own, for content that brings its look
// (a themed panel as a card, for instance).
Gtk::Button* plainButton(Gtk::Widget& content);

namespace ThemedStyles {
// The style sheet that strips toolkit chrome from themed buttons and fields;
// loaded once for the default display. The functions above call it.
void install();
} // namespace ThemedStyles

} // namespace vantorel
