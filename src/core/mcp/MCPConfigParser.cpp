// Pure parsing of pasted text; servers come out in the order the text gives them.
#include "core/mcp/MCPConfigParser.h"

#include "core/claude/UnicodeText.h"

#include <glib.h>
#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

using json = nlohmann::ordered_json;

// Any member of the named object that is not a string empties the whole map rather than dropping
// just that member: {"env": {"A": "1", "B": 2}} gives no variables at all, as does a missing or
// non-object key.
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

// Each field is taken only when its JSON type matches and otherwise keeps its default. A single
// non-string argument clears every argument. "type" wins when it is a string; otherwise the
// transport is "url" when a string url was read and "stdio" if not, so {"url": 5} comes out as
// stdio.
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

// Entries that are not objects are skipped silently, and the result is invalid only when none
// remain. Names come out in text order because the parser keeps member order.
MCPParseResult parseServerDict(const json& servers) {
    std::vector<ParsedMCPServer> found;
    for (const auto& [name, conf] : servers.items())
        if (conf.is_object())
            found.push_back(serverFrom(name, conf));
    if (found.empty())
        return MCPParseResult::invalid(MCPConfigParser::kNoValidServers);
    return MCPParseResult::valid(std::move(found));
}

// One member of this shape is enough for the caller to treat the whole root as an object of named
// servers.
bool looksLikeServer(const json& value) {
    return value.is_object() &&
           (value.contains("command") || value.contains("url") || value.contains("type"));
}

// Text pasted from web pages and chat windows carries no-break and other
// Unicode blanks; outside strings they separate tokens as JSON's own
// blanks do. Strings keep every byte.
std::string withAsciiBlanks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool inString = false;
    // Inside a string, a backslash copies the byte after it too, so an escaped quote does not end
    // the string.
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == '"')
                inString = false;
            ++i;
            continue;
        }
        // ASCII bytes are copied as they are; a quote here opens a string.
        if (static_cast<unsigned char>(c) < 0x80) {
            inString = c == '"';
            out += c;
            ++i;
            continue;
        }
        const char* at = text.data() + i;
        const gunichar u = g_utf8_get_char_validated(at, static_cast<gssize>(text.size() - i));
        // glib returns -1 or -2 for an invalid or cut-off sequence; only that one byte is copied,
        // and scanning resumes at the next byte.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) {
            out += c;
            ++i;
            continue;
        }
        // A Unicode blank of two or three bytes becomes one ASCII space, so the output can be
        // shorter than the input.
        const size_t length = static_cast<size_t>(g_utf8_next_char(at) - at);
        if (UnicodeText::isSpaceChar(u))
            out += ' ';
        else
            out.append(at, length);
        i += length;
    }
    return out;
}

} // namespace

std::optional<MCPParseResult> MCPConfigParser::parseMCPConfig(const std::string& pasted) {
    const std::string text = withAsciiBlanks(pasted);
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::nullopt;
    const auto last = text.find_last_not_of(blanks);
    // Passing false for exceptions makes a parse failure come back as a discarded value instead of
    // throwing; comments are not accepted.
    const json root = json::parse(text.substr(first, last - first + 1), nullptr, false, false);
    if (root.is_discarded() || !root.is_object())
        return MCPParseResult::invalid(kInvalidJSON);
    // The order matters. An object under "mcpServers" wins, then a root of named servers; a bare
    // server at the top only earns the hint to wrap it in a name. A non-object "mcpServers" falls
    // through to these later checks.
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
