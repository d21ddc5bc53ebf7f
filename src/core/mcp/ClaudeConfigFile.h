// Careful edits of Claude Code's global file (~/.claude.json), which Claude
// Code itself rewrites many times a minute and which holds far more than our
// servers: every change is one server key, read afresh, written atomically.
#pragma once

#include "base/Result.h"
#include "core/mcp/JSONTextMerge.h"
#include "core/mcp/MCPRemoveResult.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class ClaudeConfigFile {
  public:
    // "<home>/.claude.json", derived from HOME at every call.
    static std::string path();

    // Where a set of servers lives: no folder for the global "mcpServers";
    // a folder for that folder's local servers, projects[folder].mcpServers,
    // where Claude Code's `mcp add` puts a server by default.
    using Scope = std::optional<std::string>;

    // Parses text as a JSON object that a rewrite reproduces unchanged:
    // numbers that would change on the way back (integers beyond 64 bits,
    // floats beyond range) and nesting deeper than JSONTextEdit::kMaxDepth
    // are refused like a parse error.
    static Result<nlohmann::json> parseStrict(const std::string& text);
    // Pretty-printed with sorted keys.
    static std::string serialize(const nlohmann::json& document);

    // A server as the file holds it now: its value (null when absent) and
    // its text there.
    struct CurrentServer {
        nlohmann::json value;
        JSONTextMerge::Spelling spelling;
    };
    // Replaces (or, when `change` returns no object, removes) the single
    // member `name` of the scope's servers. `change` receives the member as
    // the file holds it now and may refuse with an error. Only that member's
    // text changes, and within it only what `change` changed: every other
    // byte of the file stays, numbers spelled 1E+2 or -0 included. A server
    // the file does not hold takes the spellings of `spellingWhenAbsent`
    // (its stored copy, switched back on) wherever the values agree.
    // Nothing is written when the file is missing, unparseable, or its
    // servers are not an object.
    using ServerChange =
        std::function<Result<std::optional<nlohmann::json>>(const CurrentServer& current)>;
    static Result<void>
    changeServer(const std::string& name, const ServerChange& change, const Scope& scope = {},
                 const std::optional<JSONTextMerge::Spelling>& spellingWhenAbsent = {});

    // The server object the file holds under `name`, or null.
    static Result<nlohmann::json> readServer(const std::string& name, const Scope& scope = {});

    // The global servers and those of `folder`'s local scope, as objects
    // (empty when the file has none); for showing, so read leniently.
    struct Servers {
        nlohmann::json global = nlohmann::json::object();
        nlohmann::json local = nlohmann::json::object();
    };
    static Result<Servers> readServers(const std::optional<std::string>& folder);

    // Removes one server after an exclusive backup (made only once the
    // removal is known to go ahead), verifies the result and puts the backup
    // back only while the file is still the one we wrote.
    static MCPRemoveResult removeServerWithBackup(const std::string& name, const Scope& scope = {});

    // Test seams: alter the text about to be written; act right before the
    // rename (after the write and flush); act right after the write.
    struct TestHooks {
        std::function<void(std::string&)> beforeWrite;
        std::function<void()> beforeRename;
        std::function<void()> afterWrite;
    };
    static TestHooks& testHooks();

    static constexpr const char* kFileName = ".claude.json";
    static constexpr const char* kBackupPrefix = ".claude.json.backup-";
    static constexpr int kWriteAttempts = 5;
    // Backups of one second get "-1", "-2"... after the second's name.
    static constexpr int kBackupNameAttempts = 1000;
};

} // namespace vantorel
