// The toolkit's floor for a view: a copy of a built widget tree made of
// GTK's own plain widgets (labels with the same texts, fonts and colours,
// boxes, grids, buttons, text views), with none of our code in it. Building,
// showing, restyling or changing the copy costs what the toolkit alone
// costs for as many widgets and as much text.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

namespace vantorel::bench {

// What a widget was, read once so that building its copy later reads
// nothing of the original.
struct PlainRecipe {
    enum class Kind { label, textView, entry, button, scroller, grid, box, leaf };
    Kind kind = Kind::leaf;
    std::string name;
    std::string text;
    std::vector<std::string> classes;
    PangoAttrList* attributes = nullptr; // labels: font and colour as shown
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    bool wrap = false;
    float xalign = 0.5f;
    GtkOrientation orientation = GTK_ORIENTATION_VERTICAL;
    int spacing = 0, rowSpacing = 0, columnSpacing = 0;
    bool homogeneous = false;
    int column = 0, row = 0; // in a grid
    GtkAlign halign = GTK_ALIGN_FILL, valign = GTK_ALIGN_FILL;
    bool hexpand = false, vexpand = false;
    int margins[4] = {0, 0, 0, 0};
    int width = -1, height = -1; // size request; a leaf's natural size
    bool panel = false;          // one of our drawn frames: a styled box
    std::vector<std::shared_ptr<PlainRecipe>> children;

    PlainRecipe() = default;
    PlainRecipe(const PlainRecipe&) = delete;
    PlainRecipe& operator=(const PlainRecipe&) = delete;
    ~PlainRecipe();
};

// Reads the shown part of `widget`'s tree (hidden widgets and a stack's
// pages behind the front one left out).
std::shared_ptr<PlainRecipe> describe(GtkWidget* widget);

// Builds the plain copy: a floating reference, as gtk_*_new returns.
GtkWidget* build(const PlainRecipe& recipe);

// The first widget named `name` in a built copy.
GtkWidget* findNamed(GtkWidget* root, const std::string& name);

// The first label in `root`'s tree, depth first.
GtkWidget* firstLabel(GtkWidget* root);

// Styles for the copy's panels and for its restyled look
// (`plain-restyled` on a root turns it from dark to light), installed once.
void installPlainStyles();

} // namespace vantorel::bench
