// Menu key labels written as the command table writes them.
#pragma once

#include <functional>

typedef struct _GtkWidget GtkWidget;

namespace vantorel {

class MenuKeyLabels {
  public:
    // GTK writes an item's key its own way ("Shift+Ctrl+T") and offers no
    // hook to change it; the help and cheat sheets say "Ctrl+Shift+T". So
    // each popover menu under root, whenever it shows, gets its items' key
    // labels rewritten from the command table (matched by item title), and
    // runs closed() when it closes.
    static void follow(GtkWidget* root, std::function<void()> closed);
    // Rewrites the key labels of the items under menu now.
    static void relabel(GtkWidget* menu);
};

} // namespace vantorel
