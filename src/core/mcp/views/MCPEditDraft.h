// The command, arguments and URL of one server being edited in place, and
// how the typed texts become what the registry stores.
#pragma once

#include "core/Result.h"
#include "core/mcp/MCPServerEntry.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPServerRegistry;

class MCPEditDraft {
  public:
    struct Edit {
        std::string command;
        std::vector<std::string> args;
        std::optional<std::string> url;
        bool operator==(const Edit&) const = default;
    };
    // Hands an edit on; returns why it was refused, or nothing when taken.
    using Updater = std::function<std::optional<std::string>(
        const std::string& id, const Edit& edit, const std::map<std::string, std::string>& env)>;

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
    // save() through the registry: refuses servers the registry cannot edit
    // with the reason, and has a taken edit checked at once.
    bool saveTo(MCPServerRegistry& registry, const MCPServerEntry& entry);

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
    std::optional<std::string> editingID_;
    std::optional<std::string> error_;
    // The texts start() showed, to tell untouched fields from edited ones.
    std::string startCommand_;
    std::string startArgs_;
    std::string startUrl_;
};

} // namespace vantorel
