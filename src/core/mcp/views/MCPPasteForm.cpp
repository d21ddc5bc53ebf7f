// Pasted MCP JSON turned into servers to add.
#include "core/mcp/views/MCPPasteForm.h"

#include "core/mcp/MCPServerNames.h"
#include "core/mcp/MCPServerRegistry.h"

#include <algorithm>

namespace vantorel {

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

void MCPPasteForm::setInput(const std::string& text) {
    if (text == input_)
        return;
    input_ = text;
    result_ = MCPConfigParser::parseMCPConfig(text);
    changed_.emit();
}

std::string MCPPasteForm::addButtonLabel() const {
    const size_t n = result_ && result_->isValid() ? result_->servers().size() : 0;
    return n < 2 ? "Add server" : "Add " + std::to_string(n) + " servers";
}

std::vector<std::string>
MCPPasteForm::existingNames(const std::vector<MCPServerEntry>& servers) const {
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
        line += (i ? ", " : "") + names[i];
    return line;
}

MCPPasteForm::AddOutcome MCPPasteForm::addParsedServers(MCPServerRegistry& registry) const {
    AddOutcome outcome;
    if (!result_ || !result_->isValid())
        return outcome;
    const auto isListed = [&](const std::string& id) {
        const auto& listed = registry.servers();
        return std::any_of(listed.begin(), listed.end(), [&](const auto& e) { return e.id == id; });
    };
    for (const auto& parsed : result_->servers()) {
        const std::string stored = MCPServerNames::sanitize(parsed.name);
        std::string reason;
        if (isListed(parsed.name))
            reason = "already exists";
        else if (stored.empty())
            reason = "no usable name";
        else if (isListed(stored))
            reason = "already exists as \"" + stored + "\"";
        else if (!registry.addServer(parsed.name, parsed.command, parsed.args, parsed.env,
                                     parsed.url, parsed.headers))
            reason = registry.lastError().empty() ? "not added" : registry.lastError();
        if (!reason.empty()) {
            outcome.skipped.push_back({parsed.name, std::move(reason)});
            continue;
        }
        outcome.added.push_back(stored);
    }
    // Checked once all are written, so one discovery run sees every local one.
    registry.checkServers(outcome.added);
    return outcome;
}

std::string MCPPasteForm::skippedLine(const AddOutcome& outcome) {
    if (outcome.skipped.empty())
        return {};
    std::string line = "Skipped ";
    for (size_t i = 0; i < outcome.skipped.size(); ++i)
        line += (i ? "; " : "") + outcome.skipped[i].name + " (" + outcome.skipped[i].reason + ")";
    return line;
}

std::string MCPPasteForm::addedLine(const AddOutcome& outcome) {
    if (outcome.added.empty())
        return "Nothing added";
    return outcome.added.size() == 1 ? "Server added! Restart Claude Code to connect."
                                     : std::to_string(outcome.added.size()) +
                                           " servers added! Restart Claude Code to connect.";
}

} // namespace vantorel
