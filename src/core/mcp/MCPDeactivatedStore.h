// Definitions of switched-off global MCP servers, kept in our support folder
// because Claude Code's file has no place for a server that is off.
#pragma once

#include "base/Result.h"
#include "core/mcp/JSONTextMerge.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantorel {

class MCPDeactivatedStore {
  public:
    // No folder: switched-off global servers; a folder: that folder's
    // switched-off local servers.
    using Scope = std::optional<std::string>;

    static std::string path();
    // Name to server object exactly as Claude Code's file held it; empty
    // when the store is missing or unreadable.
    static nlohmann::json load(const Scope& scope = {});

    // One stored server: its value and its text in the store, which keeps
    // the text Claude Code's file held (numbers spelled 1E+2 or -0 stay so).
    struct Stored {
        nlohmann::json value;
        JSONTextMerge::Spelling spelling;
    };
    static std::optional<Stored> find(const std::string& name, const Scope& scope = {});

    // Stores a server's text as given, in place of any stored copy.
    static Result<void> put(const std::string& name, const JSONTextMerge::Spelling& server,
                            const Scope& scope = {});
    // Stores a server's value; whatever equals the stored copy keeps its text.
    static Result<void> put(const std::string& name, const nlohmann::json& server,
                            const Scope& scope = {});
    static Result<void> remove(const std::string& name, const Scope& scope = {});

    static constexpr const char* kFileName = "mcp-deactivated-servers.json";
};

} // namespace vantorel
