// One HTTP GET against an MCP server's address to see whether it answers.
#pragma once

#include "core/mcp/MCPServerEntry.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vantorel {

class MCPEndpointProbe {
  public:
    struct Result {
        MCPStatus status;
        std::optional<std::string> latency; // "<milliseconds>ms"
    };

    // Blocks for up to the time limit. The answer is decided by the status
    // line and headers alone: a streaming endpoint never ends its body.
    static Result probe(const std::string& url, std::chrono::milliseconds timeLimit = kTimeLimit);

    // Probes on a worker thread and hands the result to the main thread.
    static void probeInBackground(const std::string& url, std::function<void(Result)> done);

    static constexpr std::chrono::milliseconds kTimeLimit{10000};
    static constexpr long kMaxRedirects = 5;
};

} // namespace vantorel
