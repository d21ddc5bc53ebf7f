// Pasted MCP JSON turned into servers to add.
#include "core/mcp/views/MCPPasteForm.h"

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

int MCPPasteForm::addParsedServers(MCPServerRegistry& registry) const {
    if (!result_ || !result_->isValid())
        return 0;
    int added = 0;
    for (const auto& parsed : result_->servers()) {
        const auto& listed = registry.servers();
        if (std::any_of(listed.begin(), listed.end(),
                        [&](const auto& e) { return e.id == parsed.name; }))
            continue;
        if (registry.addServer(parsed.name, parsed.command, parsed.args, parsed.env, parsed.url,
                               parsed.headers))
            ++added;
    }
    return added;
}

} // namespace vantorel
