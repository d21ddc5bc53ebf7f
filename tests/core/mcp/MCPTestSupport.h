// Shared helpers of the MCP tests: a sealed home with Claude Code's files and main-loop waits.
#pragma once

#include "core/mcp/MCPServerRegistry.h"
#include "support/TempHome.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace vantorel::test {

// Iterates the main context until done() holds; gives up after maxSeconds
// so a broken test fails instead of hanging.
inline bool runMainLoopUntil(const std::function<bool()>& done, int maxSeconds = 60) {
    bool expired = false;
    const guint guard = g_timeout_add_seconds(
        static_cast<guint>(maxSeconds),
        [](gpointer p) -> gboolean {
            *static_cast<bool*>(p) = true;
            return G_SOURCE_REMOVE;
        },
        &expired);
    while (!done() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    if (!expired)
        g_source_remove(guard);
    return done();
}

// Waits until the registry has applied its background file work.
inline bool settle(MCPServerRegistry& registry) {
    return runMainLoopUntil([&] { return !registry.hasPendingFileWork(); }, 30);
}

// Whether an edit was accepted and then written: settle(registry, registry.addServer(...)).
inline bool settle(MCPServerRegistry& registry, bool accepted) {
    return settle(registry) && accepted && registry.lastError().empty();
}

// A removal through to its outcome.
inline MCPRemoveResult removeAndWait(MCPServerRegistry& registry, const std::string& name) {
    std::optional<MCPRemoveResult> outcome;
    MCPRemoveResult now =
        registry.removeServer(name, [&](const MCPRemoveResult& r) { outcome = r; });
    if (now.kind != MCPRemoveResult::Kind::pending)
        return now;
    runMainLoopUntil([&] { return outcome.has_value(); }, 30);
    return outcome.value_or(MCPRemoveResult::make(MCPRemoveResult::Kind::aborted, "timed out"));
}

inline nlohmann::json readJson(const std::string& path) {
    return nlohmann::json::parse(readFile(path), nullptr, false);
}

inline unsigned modeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A stand-in for the Claude Code tool: prints list.txt of its working folder.
inline void
installFakeClaude(const TempHome& home,
                  const std::string& script = "#!/bin/sh\ncat ./list.txt 2>/dev/null\n") {
    const std::string path = home.file(".local/bin/claude");
    writeFile(path, script);
    chmod(path.c_str(), 0755);
}

} // namespace vantorel::test
