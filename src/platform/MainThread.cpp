// Main-loop hand-off over GLib's default main context.
#include "platform/MainThread.h"

#include <glib.h>

#include <memory>

namespace vantorel {

namespace {

gboolean runOnce(gpointer data) {
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void destroy(gpointer data) { delete static_cast<std::function<void()>*>(data); }

} // namespace

void MainThread::post(std::function<void()> fn) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, runOnce,
                               new std::function<void()>(std::move(fn)), destroy);
}

void MainThread::postIdle(std::function<void()> fn) {
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, runOnce, new std::function<void()>(std::move(fn)),
                    destroy);
}

} // namespace vantorel
