// Pasted MCP JSON turned into servers to add.
#include "core/mcp/views/MCPPasteForm.h"

#include "core/mcp/MCPServerNames.h"
#include "core/mcp/MCPServerRegistry.h"
#include "core/mcp/views/MCPShownText.h"

#include <algorithm>
#include <memory>

namespace vantorel {

// Example JSON shown in the empty paste field; built once and reused.
const std::string& MCPPasteForm::placeholder() {
    static const std::string text = "{\n"
                                    "  \"mcpServers\": {\n"
                                    "    \"my-server\": {\n"
                                    "      \"command\": \"npx\",\n"
                                    "      \"args\": [\"-y\", \"@org/mcp-server\"]\n"
                                    "    }\n"
                                    "  }\n"
                                    "}";
    return text;
}

// Every changed text is parsed again, so the label and the names always match the current input.
// The same text again does nothing.
void MCPPasteForm::setInput(const std::string& text) {
    if (text == input_)
        return;
    input_ = text;
    result_ = MCPConfigParser::parseMCPConfig(text);
    changed_.emit();
}

// Zero, one or an invalid paste all give the singular label.
std::string MCPPasteForm::addButtonLabel() const {
    const size_t n = result_ && result_->isValid() ? result_->servers().size() : 0;
    return n < 2 ? "Add server" : "Add " + std::to_string(n) + " servers";
}

// Pasted names are compared exactly with the listed names, before any sanitizing.
std::vector<std::string> MCPPasteForm::existingNames(const MCPServerSnapshot& servers) const {
    std::vector<std::string> out;
    if (!result_ || !result_->isValid())
        return out;
    for (const auto& parsed : result_->servers())
        if (std::any_of(servers.begin(), servers.end(),
                        [&](const auto& e) { return e.name == parsed.name; }))
            out.push_back(parsed.name);
    return out;
}

std::string MCPPasteForm::existingLine(const std::vector<std::string>& names) {
    if (names.empty())
        return {};
    std::string line = "Already exists: ";
    for (size_t i = 0; i < names.size(); ++i)
        line += (i ? ", " : "") + MCPShownText::name(names[i]);
    return line;
}

// The accepted writes share one Writes record. Each callback lowers pending, and the one that
// reaches zero calls finish.
MCPPasteForm::AddOutcome MCPPasteForm::addParsedServers(MCPServerRegistry& registry,
                                                        AddDone done) const {
    // What the writes still under way will settle; shared by their callbacks.
    struct Writes {
        AddOutcome outcome;
        size_t pending = 0;
        AddDone done;
    };
    auto writes = std::make_shared<Writes>();
    writes->done = std::move(done);
    const auto finish = [&registry](Writes& w) {
        // Checked once all are written, so one discovery run sees every local one.
        registry.checkServers(w.outcome.added);
        if (w.done)
            w.done(w.outcome);
    };
    AddOutcome& outcome = writes->outcome;
    // An invalid paste still finishes: `done` runs with an empty outcome.
    if (!result_ || !result_->isValid()) {
        finish(*writes);
        return outcome;
    }
    // Settles one accepted write; the last one to end finishes the press.
    const auto written = [&registry, writes, finish](const std::string& name,
                                                     const std::string& stored) {
        return [&registry, writes, finish, name, stored](const Result<void>& result) {
            AddOutcome& o = writes->outcome;
            if (!result) {
                std::erase(o.added, stored);
                o.skipped.push_back(
                    {name, registry.lastError().empty() ? result.error() : registry.lastError()});
            }
            if (--writes->pending == 0)
                finish(*writes);
        };
    };
    // Matches by id. The loop below tries both the pasted name and its sanitized form.
    const auto isListed = [&](const std::string& id) {
        const auto& listed = registry.servers();
        return std::any_of(listed.begin(), listed.end(), [&](const auto& e) { return e.id == id; });
    };
    for (const auto& parsed : result_->servers()) {
        const std::string stored = MCPServerNames::sanitize(parsed.name);
        const bool listedAsPasted = isListed(parsed.name);
        // The stored form is looked up only when the pasted name is not listed and sanitizing left
        // a name.
        const bool listedAsStored = !listedAsPasted && !stored.empty() && isListed(stored);
        std::string reason;
        if (listedAsPasted)
            reason = "already exists";
        else if (stored.empty())
            reason = "no usable name";
        else if (listedAsStored)
            reason = "already exists as \"" + stored + "\"";
        else if (!registry.addServer(parsed.name, parsed.command, parsed.args, parsed.env,
                                     parsed.url, parsed.headers, written(parsed.name, stored)))
            // Listed and unnamed ones were caught above: the same name is still
            // being written from an earlier press.
            reason = "already being added";
        // Skips for names already in the list carry the listed flag, which leftSomethingUnsaved()
        // ignores.
        if (!reason.empty()) {
            outcome.skipped.push_back(
                {parsed.name, std::move(reason), listedAsPasted || listedAsStored});
            continue;
        }
        // added holds the stored (sanitized) name, the one the registry writes and checks.
        outcome.added.push_back(stored);
        ++writes->pending;
    }
    // The copy reports what was accepted now. Later write failures reach only `done`.
    const AddOutcome accepted = outcome;
    // With no write accepted, nothing will call back, so the press finishes here.
    if (writes->pending == 0)
        finish(*writes);
    return accepted;
}

// True when some skip was not just a name already in the list.
bool MCPPasteForm::AddOutcome::leftSomethingUnsaved() const {
    return std::any_of(skipped.begin(), skipped.end(), [](const auto& s) { return !s.listed; });
}

// The skips as one line of names and reasons, joined by semicolons.
std::string MCPPasteForm::skippedLine(const AddOutcome& outcome) {
    if (outcome.skipped.empty())
        return {};
    std::string line = "Skipped ";
    for (size_t i = 0; i < outcome.skipped.size(); ++i)
        line += (i ? "; " : "") + MCPShownText::name(outcome.skipped[i].name) + " (" +
                outcome.skipped[i].reason + ")";
    return line;
}

std::string MCPPasteForm::addedLine(const AddOutcome& outcome) {
    if (outcome.added.empty())
        return "Nothing added";
    return outcome.added.size() == 1 ? "Server added! Restart Claude Code to connect."
                                     : std::to_string(outcome.added.size()) +
                                           " servers added! Restart Claude Code to connect.";
}

// When something was added, only the skips are shown. Otherwise the line starts with "Nothing
// added", followed by ". " and the skips when there are any.
std::string MCPPasteForm::notAddedLine(const AddOutcome& outcome) {
    const std::string skipped = skippedLine(outcome);
    if (!outcome.added.empty())
        return skipped;
    const std::string nothing = addedLine(outcome);
    return skipped.empty() ? nothing : nothing + ". " + skipped;
}

} // namespace vantorel
