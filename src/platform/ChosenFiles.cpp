// Reads GFile paths out of a list model without wrapping the objects.
#include "platform/ChosenFiles.h"

#include <gio/gio.h>

namespace vantorel {

std::vector<std::string> ChosenFiles::localPaths(const Glib::RefPtr<Gio::ListModel>& files) {
    std::vector<std::string> paths;
    // A null model gives an empty list.
    if (!files)
        return paths;
    GListModel* model = files->gobj();
    const guint count = g_list_model_get_n_items(model);
    for (guint i = 0; i < count; ++i) {
        // g_list_model_get_item hands back a new reference. It is released below for every
        // non-null item, file or not.
        GObject* item = static_cast<GObject*>(g_list_model_get_item(model, i));
        if (!item)
            continue;
        if (G_IS_FILE(item)) {
            // A null path means the file has no local path. Such items are skipped, and a path
            // that is returned is copied and then freed.
            if (char* path = g_file_get_path(G_FILE(item))) {
                paths.emplace_back(path);
                g_free(path);
            }
        }
        g_object_unref(item);
    }
    return paths;
}

} // namespace vantorel
