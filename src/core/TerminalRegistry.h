// The process-wide map from a tab id or session id to its live terminal view.
#pragma once

#include "core/TerminalView.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace vantorel {

// Views are held strongly: a view and its shell live until every id it is
// registered under has been removed. The lock guards one map access at a time;
// nothing is called out while it is held.
class TerminalRegistry {
  public:
    using View = std::shared_ptr<TerminalView>;

    TerminalRegistry() = default;
    TerminalRegistry(const TerminalRegistry&) = delete;
    TerminalRegistry& operator=(const TerminalRegistry&) = delete;

    static TerminalRegistry& shared();

    // Stores the view under the id, replacing any view stored there before.
    void registerTerminal(const std::string& id, View terminal);
    // Removes the entry; an unknown id is ignored.
    void unregister(const std::string& id);
    // Removes the entry only while it still holds this view, so a newer
    // registration under the same id survives.
    void unregisterIfSame(const std::string& id, const View& terminal);
    View terminal(const std::string& id) const;

    // Types the command and Enter into the id's terminal, if any. Enter is
    // the carriage return a keyboard sends: Claude Code submits on it, and
    // takes a line feed for a new line in its prompt.
    void sendCommand(const std::string& command, const std::string& id) const;
    // Types the text unchanged into the id's terminal, if any.
    void pasteText(const std::string& text, const std::string& id) const;

  private:
    mutable std::mutex lock_;
    std::map<std::string, View> terminals_;
};

} // namespace vantorel
