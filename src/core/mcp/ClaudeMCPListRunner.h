// Runs `claude mcp list` in the background: one run at a time, at most one
// queued behind it, each stopped after a time limit that grows with the
// servers the tool checks. Results arrive on the main thread.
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
        // How many servers the tool will check: it checks them one after
        // another, and each takes its time to start and fail.
        size_t servers = 0;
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
    // request replaces an older one but keeps its refresh mark (and the
    // larger count of servers).
    void request(Request r);
    bool isRunning() const;

    // A run may take `base` plus `perServer` for each server it checks.
    void setTimeLimit(std::chrono::seconds base, std::chrono::seconds perServer) {
        timeLimit_ = base;
        timePerServer_ = perServer;
    }
    std::chrono::seconds timeLimitFor(const Request& r) const {
        return timeLimit_ + timePerServer_ * static_cast<long>(r.servers);
    }

    // The program and arguments to run, and the PATH to give it (empty: unchanged).
    struct Command {
        std::vector<std::string> argv;
        std::string path;
    };
    static Command command();

    static constexpr std::chrono::seconds kTimeLimit{60};
    // Sixty servers took the tool a minute with a build beside it; a run
    // stopped at a fixed minute left every server it had not reported yet
    // waiting, however often Test All was pressed.
    static constexpr std::chrono::seconds kTimePerServer{3};
    // The tool and the servers it starts to check them are background work:
    // on a busy machine they must not take the window's share of the CPU.
    static constexpr int kNiceness = 10;

    struct Run; // one started process, shared with its GLib callbacks

  private:
    void start(Request r);
    void finish(const std::shared_ptr<Run>& run, std::vector<DiscoveredServer> servers);

    Finished onFinished_;
    std::chrono::seconds timeLimit_ = kTimeLimit;
    std::chrono::seconds timePerServer_ = kTimePerServer;
    std::shared_ptr<Run> running_;
    std::optional<Request> queued_;
};

} // namespace vantorel
