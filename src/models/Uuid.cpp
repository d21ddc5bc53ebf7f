// UUIDs from GLib's random source.
#include "models/Uuid.h"

#include <glib.h>

namespace vantorel {

std::string newUuid() {
    gchar* text = g_uuid_string_random();
    std::string out(text);
    g_free(text);
    return out;
}

} // namespace vantorel
