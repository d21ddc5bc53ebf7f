// A small JSON file of our own (0600: server environments may hold tokens),
// edited as text so that a stored server keeps the text Claude Code's file gave it.
#include "core/mcp/MCPDeactivatedStore.h"

#include "base/VRLog.h"
#include "core/mcp/JSONTextEdit.h"
#include "platform/FileIO.h"
#include "platform/SupportPaths.h"

#include <optional>
#include <vector>

namespace vantorel {

namespace {

using json = nlohmann::json;

// {"servers": {name: server}, "localServers": {folder: {name: server}}}, as
// every version reads and writes it.
constexpr const char* kEmptyStore = "{\n  \"servers\": {}\n}\n";

// The text is what edits change, through offsets into it; the value, parsed from that same read,
// answers lookups.
struct Document {
    std::string text;
    json value;
};

// None when a store exists but cannot be read, which is then never overwritten.
std::optional<Document> loadDocument() {
    // A missing store reads as the empty store, so the first put creates the file.
    if (!FileIO::exists(MCPDeactivatedStore::path()))
        return Document{kEmptyStore, json::parse(kEmptyStore)};
    auto text = FileIO::readRegularFile(MCPDeactivatedStore::path());
    if (!text) {
        VRLog::error("Failed to read switched-off MCP servers: " + text.error());
        return std::nullopt;
    }
    // Text that validate rejects becomes null, which fails the object check below and reports the
    // store as unreadable.
    json doc = JSONTextEdit::validate(*text) ? json::parse(*text, nullptr, false) : json();
    // doc[key] is reached only after contains succeeds, so the check never inserts a member into
    // the non-const document.
    auto isObjectOrAbsent = [&](const char* key) {
        return !doc.contains(key) || doc[key].is_object();
    };
    if (!doc.is_object() || !isObjectOrAbsent("servers") || !isObjectOrAbsent("localServers")) {
        VRLog::error("Failed to read switched-off MCP servers: \"" + MCPDeactivatedStore::path() +
                     "\" is not in the expected form");
        return std::nullopt;
    }
    return Document{std::move(*text), std::move(doc)};
}

// An unreadable store becomes an error here, so no change goes on to save over it.
Result<Document> loadForChange() {
    auto doc = loadDocument();
    if (!doc)
        return makeError("\"" + MCPDeactivatedStore::path() +
                         "\" cannot be read; it was left as it is");
    return std::move(*doc);
}

// Member names from the root down to the scope's servers object; for the scope "/work" this gives
// {"localServers", "/work"}.
std::vector<std::string> keysOf(const MCPDeactivatedStore::Scope& scope) {
    if (!scope)
        return {"servers"};
    return {"localServers", *scope};
}

// Returns null as soon as a step is missing or is not an object.
const json* serversIn(const json& doc, const MCPDeactivatedStore::Scope& scope) {
    const json* at = &doc;
    for (const auto& key : keysOf(scope)) {
        const auto it = at->find(key);
        if (it == at->end() || !it->is_object())
            return nullptr;
        at = &*it;
    }
    return at;
}

// If the top-level object lacks "servers", "servers": {} is inserted before writing. The file is
// replaced atomically with mode 0600.
Result<void> save(std::string text) {
    if (auto err = SupportPaths::ensureSupportFolder(); !err.empty())
        return makeError(err);
    // Earlier versions require "servers".
    if (auto top = JSONTextEdit::object(text, 0, 0); top && !top->find("servers"))
        if (auto with = JSONTextEdit::setMember(text, {}, "servers",
                                                [](int, const auto&) { return std::string("{}"); }))
            text = std::move(*with);
    return FileIO::writeAtomically(MCPDeactivatedStore::path(), text, 0600);
}

Result<void> setServer(const std::string& name, const MCPDeactivatedStore::Scope& scope,
                       const JSONTextEdit::ValueText& value) {
    auto doc = loadForChange();
    if (!doc)
        return makeError(doc.error());
    // The placeholder only makes the result assignable inside the try block. The value callback
    // may throw a json exception, which is reported as an error.
    Result<std::string> text("");
    try {
        text = JSONTextEdit::setMember(std::move(doc->text), keysOf(scope), name, value);
    } catch (const json::exception& e) {
        return makeError(std::string("Cannot store switched-off MCP server: ") + e.what());
    }
    if (!text)
        return makeError("\"" + MCPDeactivatedStore::path() + "\" " + text.error());
    return save(std::move(*text));
}

} // namespace

std::string MCPDeactivatedStore::path() {
    return SupportPaths::supportFolder() + "/" + kFileName;
}

// A missing scope and an unreadable store both give an empty object.
json MCPDeactivatedStore::load(const Scope& scope) {
    auto doc = loadDocument();
    const json* servers = doc ? serversIn(doc->value, scope) : nullptr;
    return servers ? *servers : json::object();
}

std::optional<MCPDeactivatedStore::Stored> MCPDeactivatedStore::find(const std::string& name,
                                                                     const Scope& scope) {
    auto doc = loadDocument();
    if (!doc)
        return std::nullopt;
    const auto keys = keysOf(scope);
    // A chain no longer than the key list means the scope's servers object was not reached. The
    // server's value text is then cut out by its offsets.
    auto chain = JSONTextEdit::path(doc->text, keys);
    if (!chain || chain->size() <= keys.size())
        return std::nullopt;
    const auto* member = chain->back().find(name);
    if (!member)
        return std::nullopt;
    std::string text = doc->text.substr(member->valueBegin, member->valueEnd - member->valueBegin);
    json value = json::parse(text, nullptr, false);
    // The value sits one level below its enclosing object, so a server in an object that is 2 deep
    // is recorded as 3 deep.
    return Stored{std::move(value), {std::move(text), chain->back().depth + 1}};
}

Result<void> MCPDeactivatedStore::put(const std::string& name,
                                      const JSONTextMerge::Spelling& server, const Scope& scope) {
    // Any stored copy is ignored; the given text is only moved from its recorded depth to the
    // depth setMember places it at.
    return setServer(name, scope, [&](int depth, const auto&) {
        return JSONTextMerge::reindent(server.text, server.depth, depth);
    });
}

Result<void> MCPDeactivatedStore::put(const std::string& name, const json& server,
                                      const Scope& scope) {
    // When a copy exists, the parts of the value that are unchanged keep its text; a new server is
    // laid out fresh.
    return setServer(name, scope, [&](int depth, const std::optional<std::string_view>& old) {
        return old ? JSONTextMerge::merge(*old, depth, server, depth)
                   : JSONTextEdit::layout(server, depth);
    });
}

Result<void> MCPDeactivatedStore::remove(const std::string& name, const Scope& scope) {
    auto doc = loadForChange();
    if (!doc)
        return makeError(doc.error());
    const json* servers = serversIn(doc->value, scope);
    // Removing an absent name or scope succeeds without writing.
    if (!servers || !servers->contains(name))
        return {};
    const auto keys = keysOf(scope);
    auto text = JSONTextEdit::dropMember(std::move(doc->text), keys, name);
    // A folder without switched-off servers goes with its last one.
    if (text && scope && servers->size() == 1)
        text = JSONTextEdit::dropMember(std::move(*text), {"localServers"}, *scope);
    // A failure from either drop leaves the file unwritten.
    if (!text)
        return makeError("\"" + path() + "\" " + text.error());
    return save(std::move(*text));
}

} // namespace vantorel
