// Careful edits of Claude Code's global file (~/.claude.json), which Claude
// Code itself rewrites many times a minute and which holds far more than our
// servers: every change is one server key, read afresh, written atomically.
#pragma once

#include "core/Result.h"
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

    // Parses text as a JSON object that a rewrite reproduces unchanged:
    // numbers that would change on the way back (integers beyond 64 bits,
    // floats beyond range) are refused like a parse error.
    static Result<nlohmann::json> parseStrict(const std::string& text);
    // Pretty-printed with sorted keys, the layout of every file we write.
    static std::string serialize(const nlohmann::json& document);

    // Replaces (or, when `change` returns no object, removes) the single
    // member `name` of the file's "mcpServers". `change` receives the member
    // as the file holds it now (null when absent) and may refuse with an
    // error. Nothing is written when the file is missing, unparseable, or its
    // "mcpServers" is not an object.
    using ServerChange =
        std::function<Result<std::optional<nlohmann::json>>(const nlohmann::json& current)>;
    static Result<void> changeServer(const std::string& name, const ServerChange& change);

    // The server object the file holds under `name`, or null.
    static Result<nlohmann::json> readServer(const std::string& name);

    // Removes one server after an exclusive backup, verifies the result and
    // puts the backup back only while the file is still the one we wrote.
    static MCPRemoveResult removeServerWithBackup(const std::string& name);

    // Test seams: alter the text about to be written; act right after the write.
    struct TestHooks {
        std::function<void(std::string&)> beforeWrite;
        std::function<void()> afterWrite;
    };
    static TestHooks& testHooks();

    static constexpr const char* kFileName = ".claude.json";
    static constexpr const char* kBackupPrefix = ".claude.json.backup-";
    static constexpr int kWriteAttempts = 3;
};

} // namespace vantorel
