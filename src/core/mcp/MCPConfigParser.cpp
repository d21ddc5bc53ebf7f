// Pure parsing of pasted text; servers come out in the order the text gives them.
#include "core/mcp/MCPConfigParser.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

using json = nlohmann::ordered_json;

std::map<std::string, std::string> stringMap(const json& object, const char* key) {
    std::map<std::string, std::string> out;
    auto it = object.find(key);
    if (it == object.end() || !it->is_object())
        return out;
    for (const auto& [k, v] : it->items()) {
        if (!v.is_string())
            return {};
        out[k] = v.get<std::string>();
    }
    return out;
}

ParsedMCPServer serverFrom(const std::string& name, const json& conf) {
    ParsedMCPServer s;
    s.name = name;
    if (auto it = conf.find("command"); it != conf.end() && it->is_string())
        s.command = it->get<std::string>();
    if (auto it = conf.find("args"); it != conf.end() && it->is_array()) {
        for (const auto& a : *it) {
            if (!a.is_string()) {
                s.args.clear();
                break;
            }
            s.args.push_back(a.get<std::string>());
        }
    }
    if (auto it = conf.find("url"); it != conf.end() && it->is_string())
        s.url = it->get<std::string>();
    if (auto it = conf.find("type"); it != conf.end() && it->is_string())
        s.transport = it->get<std::string>();
    else
        s.transport = s.url ? "url" : "stdio";
    s.env = stringMap(conf, "env");
    s.headers = stringMap(conf, "headers");
    return s;
}

MCPParseResult parseServerDict(const json& servers) {
    std::vector<ParsedMCPServer> found;
    for (const auto& [name, conf] : servers.items())
        if (conf.is_object())
            found.push_back(serverFrom(name, conf));
    if (found.empty())
        return MCPParseResult::invalid(MCPConfigParser::kNoValidServers);
    return MCPParseResult::valid(std::move(found));
}

bool looksLikeServer(const json& value) {
    return value.is_object() &&
           (value.contains("command") || value.contains("url") || value.contains("type"));
}

} // namespace

std::optional<MCPParseResult> MCPConfigParser::parseMCPConfig(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(blanks);
    const json root = json::parse(text.substr(first, last - first + 1), nullptr, false, false);
    if (root.is_discarded() || !root.is_object())
        return MCPParseResult::invalid(kInvalidJSON);
    if (auto it = root.find("mcpServers"); it != root.end() && it->is_object())
        return parseServerDict(*it);
    for (const auto& [key, value] : root.items())
        if (looksLikeServer(value))
            return parseServerDict(root);
    if (root.contains("command") || root.contains("url"))
        return MCPParseResult::invalid(kWrapInName);
    return MCPParseResult::invalid(kNoMCPServers);
}

} // namespace vantorel
