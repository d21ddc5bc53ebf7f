// Terminal view registration (adapter, see the header).
#include "ui/terminal/TerminalRegistration.h"

#include <map>
#include <mutex>

namespace vantorel {

namespace {
// This one mutex guards every access to the map, and each of the three functions locks it.
std::mutex lock;
std::map<std::string, std::shared_ptr<VteTerminalView>>& views() {
    static std::map<std::string, std::shared_ptr<VteTerminalView>> map;
    return map;
}
} // namespace

void TerminalRegistration::registerTerminal(const std::string& id,
                                            std::shared_ptr<VteTerminalView> view) {
    std::lock_guard guard(lock);
    // operator[] overwrites, so registering an id again replaces the earlier view. The map holds a
    // strong reference until unregister.
    views()[id] = std::move(view);
}

void TerminalRegistration::unregister(const std::string& id) {
    std::lock_guard guard(lock);
    views().erase(id);
}

std::shared_ptr<VteTerminalView> TerminalRegistration::terminal(const std::string& id) {
    std::lock_guard guard(lock);
    auto it = views().find(id);
    // An unknown id yields nullptr.
    return it == views().end() ? nullptr : it->second;
}

} // namespace vantorel
