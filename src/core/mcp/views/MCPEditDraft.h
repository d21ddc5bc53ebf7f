// The command, arguments and URL of one server being edited in place, and
// how the typed texts become what the registry stores.
#pragma once

#include "base/Result.h"
#include "core/mcp/MCPServerEntry.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPServerRegistry;

class MCPEditDraft {
  public:
    struct Edit {
        std::string command;
        MCPServerEntry::Args args;
        std::optional<std::string> url;
        bool operator==(const Edit&) const = default;
    };
    // Hands an edit on; returns why it was refused, or nothing when taken.
    using Updater = std::function<std::optional<std::string>(
        const std::string& id, const Edit& edit, const MCPServerEntry::Env& env)>;

    // Loads the texts from `entry` and edits it; any earlier draft and its
    // message are dropped.
    void start(const MCPServerEntry& entry);
    // Leaves edit mode; the texts stay until the next start.
    void cancel();
    bool isEditing(const std::string& id) const { return editingID_ == id; }
    const std::optional<std::string>& editingID() const { return editingID_; }
    // Why the last save was refused; the form stays open while it shows.
    const std::optional<std::string>& error() const { return error_; }

    // Hands the draft to `update` with the entry's own environment, but only
    // when the draft was loaded from this entry, so texts loaded for one
    // server never land on another, and only when it changes something.
    // Stays in edit mode with error() set when the texts do not parse or
    // `update` refuses; otherwise leaves edit mode. Returns whether `update`
    // took an edit.
    bool save(const MCPServerEntry& entry, const Updater& update);
    // save() through the registry, whose write ends later: refuses servers
    // the registry cannot edit with the reason; a taken edit keeps the draft
    // in edit mode until the write is over. Then a written edit leaves edit
    // mode and is checked; a failed one stays (or comes back, if the draft
    // was cancelled meanwhile) with error() saying why. `settled` is called
    // then, only while both the draft and the registry exist.
    bool saveTo(MCPServerRegistry& registry, const MCPServerEntry& entry,
                std::function<void()> settled = {});
    // Whether a taken edit's write is still under way.
    bool isSaving() const { return saving_; }

    // The texts as the registry would store them, given the entry as it is
    // now: a field still showing what start() put there keeps the entry's
    // value exactly; the others are trimmed (arguments split as a shell
    // would). An error when the arguments text does not parse.
    Result<Edit> parsed(const MCPServerEntry& current) const;

    std::string command;
    std::string args;
    std::string url;

    // Blanks, tabs and other space separators off both ends; line breaks stay.
    static std::string trimBlanks(const std::string& text);

  private:
    // The edit to hand on, or none with error() set or edit mode left.
    std::optional<Edit> prepare(const MCPServerEntry& entry);

    // Tells pending write callbacks whether this draft still exists; a copy
    // gets its own.
    struct Life {
        std::shared_ptr<char> token = std::make_shared<char>();
        Life() = default;
        Life(const Life&) : Life() {}
        Life& operator=(const Life&) { return *this; }
    };

    Life life_;
    bool saving_ = false;
    std::optional<std::string> editingID_;
    std::optional<std::string> error_;
    // The texts start() showed, to tell untouched fields from edited ones.
    std::string startCommand_;
    std::string startArgs_;
    std::string startUrl_;
};

} // namespace vantorel
