// Rewrites GTK's accelerator labels inside popover menus.
#include "ui/MenuKeyLabels.h"

#include "core/MenuCommands.h"

#include <gtk/gtk.h>

#include <cstring>

namespace vantorel {

namespace {

// GTK's menu item class is private; its type is known by name only, and only
// once its first instance exists: looked up again until then.
bool isMenuItem(GtkWidget* widget) {
    static GType itemType = 0;
    if (itemType == 0)
        itemType = g_type_from_name("GtkModelButton");
    return itemType != 0 && G_TYPE_CHECK_INSTANCE_TYPE(widget, itemType);
}

void relabelItem(GtkWidget* item) {
    gchar* title = nullptr;
    g_object_get(item, "text", &title, nullptr);
    const MenuCommands::Command* command = title ? MenuCommands::findByTitle(title) : nullptr;
    g_free(title);
    if (!command || command->accelerator.empty())
        return;
    const std::string key = MenuCommands::keyText(command->accelerator);
    for (GtkWidget* child = gtk_widget_get_first_child(item); child;
         child = gtk_widget_get_next_sibling(child)) {
        if (GTK_IS_LABEL(child) && std::strcmp(gtk_widget_get_css_name(child), "accelerator") == 0)
            gtk_label_set_label(GTK_LABEL(child), key.c_str());
    }
}

void walk(GtkWidget* widget, const std::function<void(GtkWidget*)>& visit) {
    visit(widget);
    for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
         child = gtk_widget_get_next_sibling(child))
        walk(child, visit);
}

struct Followed {
    std::function<void()> closed;
};

} // namespace

void MenuKeyLabels::relabel(GtkWidget* menu) {
    walk(menu, [](GtkWidget* widget) {
        if (!isMenuItem(widget))
            return;
        // GTK writes its own label again whenever it learns the item's keys,
        // which may come after the menu was built: written over each time.
        if (!g_object_get_data(G_OBJECT(widget), "vr-key-label")) {
            g_object_set_data(G_OBJECT(widget), "vr-key-label", GINT_TO_POINTER(1));
            g_signal_connect(widget, "notify::accel",
                             G_CALLBACK(+[](GtkWidget* item, GParamSpec*, gpointer) {
                                 relabelItem(item);
                             }),
                             nullptr);
        }
        relabelItem(widget);
    });
}

void MenuKeyLabels::follow(GtkWidget* root, std::function<void()> closed) {
    walk(root, [&closed](GtkWidget* widget) {
        if (!GTK_IS_POPOVER_MENU(widget))
            return;
        g_signal_connect(widget, "show", G_CALLBACK(relabel), nullptr);
        // Owned by the menu: freed with it.
        auto* followed = new Followed{closed};
        g_signal_connect_data(
            widget, "closed", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                auto* f = static_cast<Followed*>(data);
                if (f->closed)
                    f->closed();
            }),
            followed, [](gpointer data, GClosure*) { delete static_cast<Followed*>(data); },
            GConnectFlags(0));
        relabel(widget);
    });
}

} // namespace vantorel
