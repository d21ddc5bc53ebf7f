// The command, arguments and URL of one server being edited in place, and
// how the typed texts become what the registry stores.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPEditDraft {
  public:
    struct Edit {
        std::string command;
        std::vector<std::string> args;
        std::optional<std::string> url;
        bool operator==(const Edit&) const = default;
    };
    using Updater = std::function<void(const std::string& id, const Edit& edit,
                                       const std::map<std::string, std::string>& env)>;

    // Loads the texts from `entry` and edits it; any earlier draft is dropped.
    void start(const MCPServerEntry& entry);
    // Leaves edit mode; the texts stay until the next start.
    void cancel() { editingID_.reset(); }
    bool isEditing(const std::string& id) const { return editingID_ == id; }
    const std::optional<std::string>& editingID() const { return editingID_; }

    // Hands the draft to `update` with the entry's own environment, but only
    // when the draft was loaded from this entry, so texts loaded for one
    // server never land on another. Leaves edit mode either way.
    void save(const MCPServerEntry& entry, const Updater& update);

    Edit parsed() const;

    std::string command;
    std::string args;
    std::string url;

    // Blanks, tabs and other space separators off both ends; line breaks stay.
    static std::string trimBlanks(const std::string& text);
    // Split at single blanks, empty pieces dropped.
    static std::vector<std::string> splitArgs(const std::string& text);

  private:
    std::optional<std::string> editingID_;
};

} // namespace vantorel
