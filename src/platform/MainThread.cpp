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

void queue(std::function<void()> fn, int priority) {
    // g_idle_add_full attaches to the default context and may be called from
    // any thread; the source runs on whichever thread iterates that context.
    g_idle_add_full(priority, runOnce, new std::function<void()>(std::move(fn)), destroy);
}

} // namespace

void MainThread::post(std::function<void()> fn) {
    // Not g_main_context_invoke: from a thread without a context of its own it
    // acquires the default context whenever the main thread is between two
    // iterations, and then runs fn right there on the caller's thread.
    if (g_main_context_is_owner(g_main_context_default())) {
        fn();
        return;
    }
    queue(std::move(fn), G_PRIORITY_DEFAULT);
}

void MainThread::postIdle(std::function<void()> fn) {
    queue(std::move(fn), G_PRIORITY_DEFAULT_IDLE);
}

} // namespace vantorel
