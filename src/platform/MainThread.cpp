// Main-loop hand-off over GLib's default main context.
#include "platform/MainThread.h"

#include <glib.h>

#include <memory>

#if defined(__SANITIZE_THREAD__)
#define VANTOREL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VANTOREL_TSAN 1
#endif
#endif
#if defined(VANTOREL_TSAN)
#include <sanitizer/tsan_interface.h>
#endif

namespace vantorel {

namespace {

// GLib's locks are futexes ThreadSanitizer does not see: without these marks
// every hand-off would read as the main thread racing the poster for the
// posted work (and all it captured), though GLib's queue orders the two.
void markPosted([[maybe_unused]] void* work) {
#if defined(VANTOREL_TSAN)
    __tsan_release(work);
#endif
}

void markTaken([[maybe_unused]] void* work) {
#if defined(VANTOREL_TSAN)
    __tsan_acquire(work);
#endif
}

gboolean runOnce(gpointer data) {
    markTaken(data);
    (*static_cast<std::function<void()>*>(data))();
    return G_SOURCE_REMOVE;
}

void destroy(gpointer data) {
    markTaken(data);
    delete static_cast<std::function<void()>*>(data);
}

void queue(std::function<void()> fn, int priority) {
    // g_idle_add_full attaches to the default context and may be called from
    // any thread; the source runs on whichever thread iterates that context.
    auto* work = new std::function<void()>(std::move(fn));
    markPosted(work);
    g_idle_add_full(priority, runOnce, work, destroy);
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
