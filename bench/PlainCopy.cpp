/*
 * Turns a shown GTK widget tree into plain widgets in two steps. describe() reads each visible
 * widget into a PlainRecipe tree: kind, text, label font, alignment, expansion, margins, size
 * request and children. build() then makes the copy from stock GTK widgets without touching the
 * original. findNamed() and firstLabel() search a built copy depth first. installPlainStyles()
 * installs the CSS that the copy's `plain-panel` class and a caller-set `plain-root` and
 * `plain-restyled` class select.
 */
#include "PlainCopy.h"

#include <algorithm>
#include <cstring>

namespace vantorel::bench {

// The recipe owns one reference to the list from shownFont(). Copying is deleted, so that
// reference is released exactly once.
PlainRecipe::~PlainRecipe() {
    if (attributes)
        pango_attr_list_unref(attributes);
}

namespace {

// A substring match on the GType name: any type whose name contains `part` counts.
bool ofType(GtkWidget* widget, const char* part) {
    return std::strstr(G_OBJECT_TYPE_NAME(widget), part) != nullptr;
}

// The font a label shows with, whatever set it (a style sheet or its own
// attributes), so the copy shapes the same glyphs at the same size.
PangoAttrList* shownFont(GtkWidget* label) {
    PangoAttrList* own = gtk_label_get_attributes(GTK_LABEL(label));
    // A copy, so the recipe's list stays valid whatever happens to the original label.
    PangoAttrList* list = own ? pango_attr_list_copy(own) : pango_attr_list_new();
    const PangoFontDescription* font =
        pango_context_get_font_description(gtk_widget_get_pango_context(label));
    // The font the label's pango context resolved from style is added with Pango's default
    // whole-text range, so the copy shapes with the same face and size.
    if (font)
        pango_attr_list_insert_before(list, pango_attr_font_desc_new(font));
    return list;
}

void describeChildren(GtkWidget* widget, PlainRecipe& recipe) {
    // A stack contributes only its visible child, with no grid position.
    if (GTK_IS_STACK(widget)) {
        if (GtkWidget* front = gtk_stack_get_visible_child(GTK_STACK(widget)))
            if (auto child = describe(front))
                recipe.children.push_back(child);
        return;
    }
    for (GtkWidget* c = gtk_widget_get_first_child(widget); c; c = gtk_widget_get_next_sibling(c)) {
        if (GTK_IS_POPOVER(c))
            continue;
        if (auto child = describe(c)) {
            // Only column and row are kept; the queried spans are discarded.
            if (GTK_IS_GRID(widget)) {
                int width = 1, height = 1;
                gtk_grid_query_child(GTK_GRID(widget), c, &child->column, &child->row, &width,
                                     &height);
            }
            recipe.children.push_back(child);
        }
    }
}

} // namespace

std::shared_ptr<PlainRecipe> describe(GtkWidget* widget) {
    // Hidden and native widgets give nullptr, and every caller drops a null child, so their whole
    // subtrees are left out.
    if (!gtk_widget_get_visible(widget) || GTK_IS_NATIVE(widget))
        return nullptr;
    auto recipe = std::make_shared<PlainRecipe>();
    PlainRecipe& r = *recipe;
    r.name = gtk_widget_get_name(widget);
    r.halign = gtk_widget_get_halign(widget);
    r.valign = gtk_widget_get_valign(widget);
    // Expansion is copied only when set explicitly to true. Otherwise the copy works out expansion
    // from its own children, as GTK does for the original.
    r.hexpand = gtk_widget_get_hexpand_set(widget) && gtk_widget_get_hexpand(widget);
    r.vexpand = gtk_widget_get_vexpand_set(widget) && gtk_widget_get_vexpand(widget);
    // Order start, end, top, bottom; build() reads the same indices.
    r.margins[0] = gtk_widget_get_margin_start(widget);
    r.margins[1] = gtk_widget_get_margin_end(widget);
    r.margins[2] = gtk_widget_get_margin_top(widget);
    r.margins[3] = gtk_widget_get_margin_bottom(widget);
    gtk_widget_get_size_request(widget, &r.width, &r.height);
    r.panel = ofType(widget, "ThemedFrame");

    // Labels, text views and editables end the walk here: their inner widgets are not described.
    if (GTK_IS_LABEL(widget)) {
        GtkLabel* label = GTK_LABEL(widget);
        r.kind = PlainRecipe::Kind::label;
        r.text = gtk_label_get_text(label);
        r.attributes = shownFont(widget);
        r.ellipsize = gtk_label_get_ellipsize(label);
        r.wrap = gtk_label_get_wrap(label);
        r.xalign = gtk_label_get_xalign(label);
        return recipe;
    }
    if (GTK_IS_TEXT_VIEW(widget)) {
        r.kind = PlainRecipe::Kind::textView;
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
        GtkTextIter start, end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        // FALSE leaves out invisible text. The returned string is newly allocated, so it is copied
        // into r.text and then freed.
        char* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        r.text = text;
        g_free(text);
        return recipe;
    }
    // Checked after text views. Any other editable becomes a plain entry holding only its text.
    if (GTK_IS_EDITABLE(widget)) {
        r.kind = PlainRecipe::Kind::entry;
        r.text = gtk_editable_get_text(GTK_EDITABLE(widget));
        return recipe;
    }
    if (GTK_IS_SCROLLED_WINDOW(widget)) {
        r.kind = PlainRecipe::Kind::scroller;
        GtkWidget* child = gtk_scrolled_window_get_child(GTK_SCROLLED_WINDOW(widget));
        // The viewport is unwrapped; the scrolled window built later adds its own when its child
        // needs one.
        if (child && GTK_IS_VIEWPORT(child))
            child = gtk_viewport_get_child(GTK_VIEWPORT(child));
        if (child)
            if (auto c = describe(child))
                r.children.push_back(c);
        return recipe;
    }
    // A button's children are described like a box's; build() keeps only the first.
    if (GTK_IS_BUTTON(widget))
        r.kind = PlainRecipe::Kind::button;
    else if (GTK_IS_GRID(widget)) {
        r.kind = PlainRecipe::Kind::grid;
        r.rowSpacing = static_cast<int>(gtk_grid_get_row_spacing(GTK_GRID(widget)));
        r.columnSpacing = static_cast<int>(gtk_grid_get_column_spacing(GTK_GRID(widget)));
        r.homogeneous = gtk_grid_get_column_homogeneous(GTK_GRID(widget));
    } else {
        // Any other widget becomes a box. Its orientation is read only when it is orientable, so
        // other widgets keep the vertical default.
        r.kind = PlainRecipe::Kind::box;
        if (GTK_IS_ORIENTABLE(widget))
            r.orientation = gtk_orientable_get_orientation(GTK_ORIENTABLE(widget));
        if (GTK_IS_BOX(widget)) {
            r.spacing = gtk_box_get_spacing(GTK_BOX(widget));
            r.homogeneous = gtk_box_get_homogeneous(GTK_BOX(widget));
        }
    }
    describeChildren(widget, r);
    // Drawn by code of its own (a dot, a symbol, a terminal): a box of its
    // natural size, filled.
    if (r.children.empty() && r.kind == PlainRecipe::Kind::box) {
        r.kind = PlainRecipe::Kind::leaf;
        int natural = 0, ignored = 0;
        gtk_widget_measure(widget, GTK_ORIENTATION_HORIZONTAL, -1, &ignored, &natural, nullptr,
                           nullptr);
        r.width = std::max(r.width, natural);
        gtk_widget_measure(widget, GTK_ORIENTATION_VERTICAL, -1, &ignored, &natural, nullptr,
                           nullptr);
        r.height = std::max(r.height, natural);
    }
    return recipe;
}

GtkWidget* build(const PlainRecipe& r) {
    GtkWidget* w = nullptr;
    using Kind = PlainRecipe::Kind;
    switch (r.kind) {
    case Kind::label:
        w = gtk_label_new(r.text.c_str());
        // The label takes a reference of its own, apart from the one the recipe's destructor
        // releases.
        gtk_label_set_attributes(GTK_LABEL(w), r.attributes);
        gtk_label_set_ellipsize(GTK_LABEL(w), r.ellipsize);
        gtk_label_set_wrap(GTK_LABEL(w), r.wrap);
        gtk_label_set_xalign(GTK_LABEL(w), r.xalign);
        break;
    case Kind::textView:
        w = gtk_text_view_new();
        gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w)), r.text.c_str(),
                                 static_cast<int>(r.text.size()));
        break;
    case Kind::entry:
        w = gtk_entry_new();
        gtk_editable_set_text(GTK_EDITABLE(w), r.text.c_str());
        break;
    case Kind::scroller:
        w = gtk_scrolled_window_new();
        // Scrolls only vertically; the content's width is never scrolled.
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(w), GTK_POLICY_NEVER,
                                       GTK_POLICY_AUTOMATIC);
        if (!r.children.empty())
            gtk_scrolled_window_set_child(GTK_SCROLLED_WINDOW(w), build(*r.children.front()));
        break;
    case Kind::button:
        w = gtk_button_new();
        if (!r.children.empty())
            gtk_button_set_child(GTK_BUTTON(w), build(*r.children.front()));
        break;
    case Kind::grid:
        w = gtk_grid_new();
        gtk_grid_set_row_spacing(GTK_GRID(w), static_cast<guint>(r.rowSpacing));
        gtk_grid_set_column_spacing(GTK_GRID(w), static_cast<guint>(r.columnSpacing));
        gtk_grid_set_column_homogeneous(GTK_GRID(w), r.homogeneous);
        for (const auto& c : r.children)
            gtk_grid_attach(GTK_GRID(w), build(*c), c->column, c->row, 1, 1);
        break;
    case Kind::box:
        w = gtk_box_new(r.orientation, r.spacing);
        gtk_box_set_homogeneous(GTK_BOX(w), r.homogeneous);
        for (const auto& c : r.children)
            gtk_box_append(GTK_BOX(w), build(*c));
        break;
    case Kind::leaf:
        // A leaf is a translucent grey disc as wide as the smaller side. The draw function has no
        // user data, so there is nothing to free.
        w = gtk_drawing_area_new();
        gtk_drawing_area_set_draw_func(
            GTK_DRAWING_AREA(w),
            +[](GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer) {
                cairo_set_source_rgba(cr, 0.5, 0.5, 0.5, 0.4);
                cairo_arc(cr, width / 2.0, height / 2.0, std::min(width, height) / 2.0, 0,
                          2 * G_PI);
                cairo_fill(cr);
            },
            nullptr, nullptr);
        break;
    }
    gtk_widget_set_name(w, r.name.c_str());
    gtk_widget_set_halign(w, r.halign);
    gtk_widget_set_valign(w, r.valign);
    // Expansion is only ever turned on, matching how describe() read it.
    if (r.hexpand)
        gtk_widget_set_hexpand(w, TRUE);
    if (r.vexpand)
        gtk_widget_set_vexpand(w, TRUE);
    gtk_widget_set_margin_start(w, r.margins[0]);
    gtk_widget_set_margin_end(w, r.margins[1]);
    gtk_widget_set_margin_top(w, r.margins[2]);
    gtk_widget_set_margin_bottom(w, r.margins[3]);
    // The size request, or for a leaf its measured natural size, which describe() folded into
    // width and height.
    gtk_widget_set_size_request(w, r.width, r.height);
    if (r.panel)
        gtk_widget_add_css_class(w, "plain-panel");
    return w;
}

GtkWidget* findNamed(GtkWidget* root, const std::string& name) {
    // Pre-order search: the root itself is tested before its children, and the first match in
    // sibling order wins.
    if (name == gtk_widget_get_name(root))
        return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = findNamed(c, name))
            return found;
    return nullptr;
}

GtkWidget* firstLabel(GtkWidget* root) {
    if (GTK_IS_LABEL(root))
        return root;
    for (GtkWidget* c = gtk_widget_get_first_child(root); c; c = gtk_widget_get_next_sibling(c))
        if (GtkWidget* found = firstLabel(c))
            return found;
    return nullptr;
}

// A static flag makes every call after the first return at once. It needs a default display to
// exist already.
void installPlainStyles() {
    static bool done = false;
    if (done)
        return;
    done = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    // A length of -1 reads up to the terminating NUL. Without `plain-restyled` the look is dark;
    // with it on the root, the background, label colour and panels turn light.
    gtk_css_provider_load_from_data(
        provider,
        ".plain-root { background-color: #1e1f24; }"
        ".plain-root label { color: #d8d8dc; }"
        ".plain-root .plain-panel { background-color: #2a2c33;"
        "  border: 1px solid rgba(255,255,255,0.12); border-radius: 8px; }"
        ".plain-root.plain-restyled { background-color: #f7f7f8; }"
        ".plain-root.plain-restyled label { color: #202024; }"
        ".plain-root.plain-restyled .plain-panel { background-color: #ffffff;"
        "  border-color: rgba(0,0,0,0.12); }",
        -1);
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(provider),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The display keeps its own reference to the provider, so this one can be dropped.
    g_object_unref(provider);
}

} // namespace vantorel::bench
