// Creating and updating the session's MCP server entries.
#include "core/claude/MCPServerTracker.h"

#include "core/claude/MCPConnectionText.h"
#include "core/claude/UnicodeText.h"

namespace vantorel {

namespace {

// The search resumes just past the inserted text, so a replacement that itself contains the
// pattern is not matched again.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

} // namespace

// The test is per byte, so each byte of a multibyte UTF-8 character becomes its own "_": "é" gives
// "__". Distinct names can share one form, e.g. "a-b" and "a.b" both give "a_b".
std::string MCPServerTracker::toolNameForm(std::string_view serverName) {
    std::string out(serverName);
    for (char& c : out) {
        bool keep =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!keep)
            c = '_';
    }
    return out;
}

// The label is what follows the prefix's last dot (the whole prefix if it has none). "_<label>_"
// turns back into ".<label> ", which rebuilds the "prefix blank name" entries that trackFromText
// adds. Every other "_" becomes a blank, so a real "-" or "." comes back as a blank.
std::string MCPServerTracker::restoredName(std::string_view serverPart) {
    std::string name(serverPart);
    std::string_view prefix = kCloudServicePrefix;
    std::string_view label = prefix.substr(prefix.rfind('.') + 1);
    replaceAll(name, "_" + std::string(label) + "_", "." + std::string(label) + " ");
    for (char& c : name)
        if (c == '_')
            c = ' ';
    return name;
}

// The returned pointer points into servers_ and becomes invalid once servers_ grows.
ClaudeSessionState::MCPServerInfo* MCPServerTracker::findExact(std::string_view name) {
    for (auto& s : servers_)
        if (s.name == name)
            return &s;
    return nullptr;
}

void MCPServerTracker::trackFromTool(std::string_view toolName) {
    if (!toolName.starts_with("mcp__"))
        return;
    // "mcp__" is five characters. The server part ends at the first "__" after it:
    // "mcp__github__create_issue" gives "github".
    std::string_view rest = toolName.substr(5);
    size_t sep = rest.find("__");
    if (sep == std::string_view::npos)
        return;
    std::string_view serverPart = rest.substr(0, sep);

    ClaudeSessionState::MCPServerInfo* entry = nullptr;
    // A server known by its real name ("my-server.v2") shows up in tool
    // names as "my_server_v2".
    for (auto& s : servers_)
        if (toolNameForm(s.name) == serverPart) {
            entry = &s;
            break;
        }
    // Falls back to the restored name, which also finds an entry made earlier from assistant text
    // or by this method.
    if (!entry)
        entry = findExact(restoredName(serverPart));
    if (entry) {
        entry->connected = true;
        entry->statusRaw = "connected";
        // Grows by one for every tool use seen, not once per distinct tool.
        entry->toolCount = saturatingAdd(entry->toolCount, 1);
        return;
    }
    // A new entry starts with one tool use. Its id is kept as a guess, so a later debug-log event
    // may replace its name.
    servers_.push_back(
        ClaudeSessionState::MCPServerInfo::make(restoredName(serverPart), 1, true, "connected"));
    guessedIds_.insert(servers_.back().id);
}

// Matches when a known name contains the reported one, ignoring case, and the first such entry
// wins. Entries added here are not marked as guesses, so apply() never renames them.
void MCPServerTracker::trackFromText(std::string_view text) {
    for (const std::string& reported : MCPConnectionText::reportedNames(text)) {
        ClaudeSessionState::MCPServerInfo* entry = nullptr;
        for (auto& s : servers_)
            if (UnicodeText::containsIgnoringCase(s.name, reported)) {
                entry = &s;
                break;
            }
        if (entry) {
            entry->connected = true;
            entry->statusRaw = "connected";
        } else {
            servers_.push_back(ClaudeSessionState::MCPServerInfo::make(
                std::string(kCloudServicePrefix) + " " + reported, 0, true, "connected"));
        }
    }
}

// An exact name comes first. Otherwise a guessed entry with the same tool-name form takes the real
// name and stops being a guess, so later events find it exactly.
void MCPServerTracker::apply(const MCPConnectionEvent& event) {
    ClaudeSessionState::MCPServerInfo* entry = findExact(event.name);
    if (!entry) {
        std::string form = toolNameForm(event.name);
        for (auto& s : servers_)
            if (guessedIds_.count(s.id) && toolNameForm(s.name) == form) {
                entry = &s;
                break;
            }
        if (entry) {
            guessedIds_.erase(entry->id);
            entry->name = event.name;
        }
    }
    // A line that only names what the server reports about itself implies
    // an established connection.
    const std::string status = event.status.empty() ? std::string("connected") : event.status;
    if (!entry) {
        servers_.push_back(
            ClaudeSessionState::MCPServerInfo::make(event.name, 0, status == "connected", status));
        servers_.back().version = event.version;
        servers_.back().connectionTime = event.connectionTime;
        return;
    }
    // An empty status keeps the status already held, so a self-report line does not hide "failed"
    // or "needsAuth". Version and time are overwritten only when the event carries them.
    if (!event.status.empty()) {
        entry->connected = status == "connected";
        entry->statusRaw = status;
    }
    if (event.version)
        entry->version = event.version;
    if (event.connectionTime)
        entry->connectionTime = event.connectionTime;
}

// Clears the caller's vector, which this tracker holds by reference, together with the guesses.
void MCPServerTracker::reset() {
    servers_.clear();
    guessedIds_.clear();
}

} // namespace vantorel
