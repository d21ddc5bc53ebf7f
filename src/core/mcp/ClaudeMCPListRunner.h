// Runs `claude mcp list` in the background: one run at a time, at most one
// queued behind it, each stopped after a time limit. Results arrive on the
// main thread.
#pragma once

#include "core/mcp/ClaudeMCPListParser.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class ClaudeMCPListRunner {
  public:
    struct Request {
        std::optional<std::string> workingDirectory;
        uint64_t generation = 0;
        bool isRefresh = false;
    };
    struct Outcome {
        std::vector<DiscoveredServer> servers;
        Request request;
    };
    using Finished = std::function<void(const Outcome&)>;

    explicit ClaudeMCPListRunner(Finished onFinished);
    ~ClaudeMCPListRunner();
    ClaudeMCPListRunner(const ClaudeMCPListRunner&) = delete;
    ClaudeMCPListRunner& operator=(const ClaudeMCPListRunner&) = delete;

    // Starts a run, or queues it behind the running one; a newer queued
    // request replaces an older one but keeps its refresh mark.
    void request(Request r);
    bool isRunning() const;

    void setTimeLimit(std::chrono::seconds limit) { timeLimit_ = limit; }

    // The program and arguments to run, and the PATH to give it (empty: unchanged).
    struct Command {
        std::vector<std::string> argv;
        std::string path;
    };
    static Command command();

    static constexpr std::chrono::seconds kTimeLimit{60};

    struct Run; // one started process, shared with its GLib callbacks

  private:
    void start(Request r);
    void finish(const std::shared_ptr<Run>& run, std::vector<DiscoveredServer> servers);

    Finished onFinished_;
    std::chrono::seconds timeLimit_ = kTimeLimit;
    std::shared_ptr<Run> running_;
    std::optional<Request> queued_;
};

} // namespace vantorel
