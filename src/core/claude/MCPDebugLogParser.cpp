// Debug-log lines of the form `MCP server "name": ...` into connection events.
#include "core/claude/MCPDebugLogParser.h"

#include "core/claude/UnicodeText.h"

#include <nlohmann/json.hpp>

namespace vantorel {

namespace {

bool contains(std::string_view line, std::string_view what) {
    return line.find(what) != std::string_view::npos;
}

// The "name" inside "serverVersion" of the JSON that follows "capabilities: ".
std::optional<std::string> serverVersionName(std::string_view line) {
    size_t at = line.find("capabilities: {");
    if (at == std::string_view::npos)
        return std::nullopt;
    auto json = nlohmann::json::parse(line.substr(at + 14), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto sv = json.find("serverVersion");
    if (sv == json.end() || !sv->is_object())
        return std::nullopt;
    auto name = sv->find("name");
    if (name == sv->end() || !name->is_string())
        return std::nullopt;
    return name->get<std::string>();
}

// The text matched by `in (\d+)ms`: "in 523ms".
std::optional<std::string> connectionTime(std::string_view line) {
    size_t from = 0;
    while (true) {
        size_t at = line.find("in ", from);
        if (at == std::string_view::npos)
            return std::nullopt;
        size_t i = at + 3;
        while (i < line.size() && line[i] >= '0' && line[i] <= '9')
            ++i;
        if (i > at + 3 && line.substr(i).starts_with("ms"))
            return std::string(line.substr(at, i + 2 - at));
        from = at + 1;
    }
}

} // namespace

std::optional<MCPConnectionEvent> MCPDebugLogParser::parseLine(std::string_view line) {
    size_t at = line.find(kMarker);
    if (at == std::string_view::npos)
        return std::nullopt;
    size_t nameStart = at + kMarker.size();
    size_t nameEnd = line.find('"', nameStart);
    if (nameEnd == std::string_view::npos || nameEnd == nameStart)
        return std::nullopt;
    MCPConnectionEvent event;
    event.name = std::string(line.substr(nameStart, nameEnd - nameStart));
    if (!UnicodeText::isValidUtf8(event.name))
        return std::nullopt;

    if (contains(line, "Successfully connected")) {
        event.status = "connected";
        event.version = serverVersionName(line);
        event.connectionTime = connectionTime(line);
    } else if (contains(line, "Connection failed")) {
        // `Connection failed.*?: (.+)$`: the whole match runs to the end of the line.
        size_t failed = line.find("Connection failed");
        size_t colon = line.find(": ", failed + 17);
        if (colon != std::string_view::npos && colon + 2 < line.size())
            // Read from another program's log: the reason reaches labels and
            // JSON output, which take valid UTF-8 only.
            event.status = "failed:" + UnicodeText::toValidUtf8(line.substr(failed));
        else
            event.status = "failed:Connection failed";
    } else if (contains(line, "Starting connection")) {
        event.status = "connecting";
    } else if (contains(line, "Authentication required") ||
               contains(line, "needs authentication")) {
        event.status = "needsAuth";
    } else if (contains(line, "capabilities: {")) {
        // Current Claude Code reports the server's own name on a line of its
        // own ("Connection established with capabilities: {...}"), after
        // the "Successfully connected" line.
        event.version = serverVersionName(line);
        if (!event.version)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return event;
}

} // namespace vantorel
