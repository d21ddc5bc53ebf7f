// End signals counted by an async-signal-safe handler and handed to the main
// loop through an eventfd. GLib's own unix signal sources keep one flag per
// signal, so two that arrive before the loop dispatches read as one: a
// second SIGTERM meant to insist would go unheard.
#include "platform/EndSignals.h"

#include <glib-unix.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vantorel {

namespace {

// Deliveries the loop has not handled yet, by signal number, and the
// descriptor that wakes it. The handler runs on whichever thread the
// kernel picks, between any two instructions: lock-free atomics and
// write(2) are all it may touch.
std::array<std::atomic<unsigned>, NSIG> pendingDeliveries{};
std::atomic<int> wakeDescriptor{-1};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

void countDelivery(int signal) {
    const int savedErrno = errno;
    pendingDeliveries[static_cast<size_t>(signal)].fetch_add(1);
    const std::uint64_t one = 1;
    // Fails only when the eventfd's counter is full, when the loop is
    // woken already; the count above is what matters.
    [[maybe_unused]] const ssize_t written = ::write(wakeDescriptor.load(), &one, sizeof one);
    errno = savedErrno;
}

std::string systemError(const std::string& call) {
    return call + ": " + std::strerror(errno);
}

} // namespace

struct EndSignals::Installed {
    Handler onSignal;
    // The signals whose handler is ours, with what they had before.
    std::vector<std::pair<int, struct sigaction>> replaced;
    int descriptor = -1;
    guint source = 0;

    static gboolean handOver(gint descriptor, GIOCondition, gpointer data) {
        auto* self = static_cast<Installed*>(data);
        std::uint64_t wakes = 0;
        [[maybe_unused]] const ssize_t read = ::read(descriptor, &wakes, sizeof wakes);
        // A delivery counted after the read wakes the loop again; one taken
        // here already leaves nothing for that wake.
        for (const auto& [signal, previous] : self->replaced)
            for (unsigned n = pendingDeliveries[static_cast<size_t>(signal)].exchange(0); n > 0;
                 --n)
                self->onSignal(signal);
        return G_SOURCE_CONTINUE;
    }
};

Result<std::unique_ptr<EndSignals>> EndSignals::install(const std::vector<int>& signals,
                                                        Handler onSignal) {
    if (wakeDescriptor.load() >= 0)
        return makeError("end signals are handled already");
    auto installed = std::make_unique<Installed>();
    installed->onSignal = std::move(onSignal);
    // Close-on-exec: the shells the app starts must not hold it.
    installed->descriptor = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (installed->descriptor < 0)
        return makeError(systemError("eventfd"));
    wakeDescriptor = installed->descriptor;
    installed->source =
        g_unix_fd_add(installed->descriptor, G_IO_IN, &Installed::handOver, installed.get());
    // From here on the destructor undoes whatever was done.
    std::unique_ptr<EndSignals> ends(new EndSignals(std::move(installed)));
    for (const int signal : signals) {
        if (signal <= 0 || signal >= NSIG)
            return makeError("no such signal: " + std::to_string(signal));
        pendingDeliveries[static_cast<size_t>(signal)] = 0;
        struct sigaction action {};
        action.sa_handler = &countDelivery;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls elsewhere in the process carry on.
        action.sa_flags = SA_RESTART;
        struct sigaction previous {};
        if (::sigaction(signal, &action, &previous) != 0)
            return makeError(systemError("sigaction(" + std::to_string(signal) + ")"));
        ends->installed_->replaced.emplace_back(signal, previous);
    }
    return ends;
}

EndSignals::EndSignals(std::unique_ptr<Installed> installed) : installed_(std::move(installed)) {}

EndSignals::~EndSignals() {
    for (const auto& [signal, previous] : installed_->replaced)
        ::sigaction(signal, &previous, nullptr);
    g_source_remove(installed_->source);
    wakeDescriptor = -1;
    ::close(installed_->descriptor);
}

} // namespace vantorel
