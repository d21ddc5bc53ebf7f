// Pasting MCP server JSON to add servers: the text, its parse, what the
// result area shows, and the add that skips servers already listed.
#pragma once

#include "core/mcp/MCPConfigParser.h"
#include "core/mcp/MCPServerSnapshot.h"

#include <sigc++/signal.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPServerRegistry;

class MCPPasteForm {
  public:
    // The example shown dimmed in an empty paste box.
    static const std::string& placeholder();
    // How long the drawer's "Server added!" note stays.
    static constexpr int kSuccessNoteSeconds = 4;

    // Parses the new text at once, so the result always belongs to the
    // current text. Emits only when the text changed.
    void setInput(const std::string& text);
    void clear() { setInput({}); }
    const std::string& input() const { return input_; }
    // None while the text is blank.
    const std::optional<MCPParseResult>& result() const { return result_; }

    // "Add server" for one parsed server, "Add N servers" for more.
    std::string addButtonLabel() const;
    // Parsed names that `servers` already lists, in parse order.
    std::vector<std::string> existingNames(const MCPServerSnapshot& servers) const;
    // "Already exists: a, b", or empty when none exists.
    static std::string existingLine(const std::vector<std::string>& names);

    // What one press of the add button did.
    struct AddOutcome {
        struct Skipped {
            std::string name; // as pasted
            std::string reason;
            // The list already holds a server of that name.
            bool listed = false;
            bool operator==(const Skipped&) const = default;
        };
        std::vector<std::string> added; // as stored, after sanitising
        std::vector<Skipped> skipped;
        bool operator==(const AddOutcome&) const = default;
        // Whether a pasted server is neither added nor listed already (its
        // write failed, it had no usable name, it was still being added):
        // the pasted text is then the only copy of it.
        bool leftSomethingUnsaved() const;
    };

    using AddDone = std::function<void(const AddOutcome&)>;
    // Adds every parsed server whose name is not listed yet, with the pasted
    // environment and headers. Returns at once: `added` holds the servers
    // whose writes were accepted, `skipped` those refused before writing.
    // Once every write is over, a server whose write failed moves to
    // `skipped` with the reason, the ones written are checked, and `done`
    // gets that final outcome (at once when nothing was to be written; only
    // while the registry exists).
    AddOutcome addParsedServers(MCPServerRegistry& registry, AddDone done = {}) const;
    // "Skipped a (already exists); b (…)", or empty when nothing was skipped.
    static std::string skippedLine(const AddOutcome& outcome);
    // The note after an add: the restart hint when something was added,
    // "Nothing added" otherwise.
    static std::string addedLine(const AddOutcome& outcome);
    // What the page and the drawer say beside the added note: "Nothing
    // added. Skipped …" when the press added nothing, else the skipped line.
    static std::string notAddedLine(const AddOutcome& outcome);

    sigc::signal<void()>& signalChanged() { return changed_; }

  private:
    std::string input_;
    std::optional<MCPParseResult> result_;
    sigc::signal<void()> changed_;
};

} // namespace vantorel
