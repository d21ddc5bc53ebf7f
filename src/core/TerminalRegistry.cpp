// Lock-guarded registration and lookup of terminal views; text is sent outside the lock.
#include "core/TerminalRegistry.h"

namespace vantorel {

TerminalRegistry& TerminalRegistry::shared() {
    // A function-local static, initialised once even under concurrent first calls.
    static TerminalRegistry registry;
    return registry;
}

void TerminalRegistry::registerTerminal(const std::string& id, View terminal) {
    // Declared before the guard, so it is destroyed after the guard unlocks; the replaced view's
    // destructor therefore runs outside the lock.
    View previous;
    {
        std::lock_guard guard(lock_);
        previous = std::exchange(terminals_[id], std::move(terminal));
    }
    // A replaced view may be destroyed here, outside the lock.
}

void TerminalRegistry::unregister(const std::string& id) {
    // Holds the removed view past the unlock, for the same reason as in registerTerminal.
    View removed;
    {
        std::lock_guard guard(lock_);
        auto it = terminals_.find(id);
        if (it == terminals_.end())
            return;
        removed = std::move(it->second);
        terminals_.erase(it);
    }
}

void TerminalRegistry::unregisterIfSame(const std::string& id, const View& terminal) {
    // A null view never matches a stored entry, so the call returns without locking.
    if (!terminal)
        return;
    View removed;
    {
        std::lock_guard guard(lock_);
        auto it = terminals_.find(id);
        // Compares the pointers, not the views' contents; a different view stored under the id is
        // left alone.
        if (it == terminals_.end() || it->second != terminal)
            return;
        removed = std::move(it->second);
        terminals_.erase(it);
    }
}

TerminalRegistry::View TerminalRegistry::terminal(const std::string& id) const {
    std::lock_guard guard(lock_);
    auto it = terminals_.find(id);
    // Returns a copy of the shared pointer, which keeps the view alive after the lock is released.
    return it == terminals_.end() ? nullptr : it->second;
}

void TerminalRegistry::sendCommand(const std::string& command, const std::string& id) const {
    // terminal() has already released the lock, so sendText runs unlocked.
    if (View view = terminal(id))
        view->sendText(command + "\r");
}

void TerminalRegistry::pasteText(const std::string& text, const std::string& id) const {
    if (View view = terminal(id))
        view->sendText(text);
}

} // namespace vantorel
