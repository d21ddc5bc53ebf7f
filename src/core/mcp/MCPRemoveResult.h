// Outcome of removing an MCP server, with the text a confirmation shows.
#pragma once

#include <string>

namespace vantorel {

struct MCPRemoveResult {
    // pending: accepted, the outcome arrives later (the file work runs in
    // the background).
    enum class Kind {
        backupFailed,
        aborted,
        success,
        notFound,
        cloudServer,
        projectServer,
        pending
    };

    Kind kind = Kind::notFound;
    // backupFailed: the system's description; aborted: why it stopped.
    std::string message;

    static MCPRemoveResult make(Kind kind, std::string message = {}) {
        return {kind, std::move(message)};
    }
};

} // namespace vantorel
