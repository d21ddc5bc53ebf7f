// Follows the Claude Code session of a working directory, as the Claude tab
// does, and prints every published state as one JSON line.
#include "core/claude/ClaudeSessionMonitor.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using vantorel::ClaudeAttention;
using vantorel::ClaudeSessionMonitor;
using vantorel::ClaudeSessionState;

namespace {

// Flattens one published state into a JSON object, adding the two phase flags the state itself
// does not carry; totals and the context percentage come from the state's own methods.
nlohmann::json toJson(const ClaudeSessionState& s, bool monitoring, bool waiting) {
    using nlohmann::json;
    // Starting from explicit arrays makes empty lists serialize as [] rather than null.
    json subagents = json::array(), activities = json::array(), servers = json::array();
    for (const auto& a : s.subagents)
        subagents.push_back({{"id", a.id},
                             {"agentType", a.agentType},
                             {"prompt", a.prompt},
                             {"status", a.status.label()},
                             {"toolCallCount", a.toolCallCount},
                             {"outputTokens", a.outputTokens}});
    for (const auto& a : s.recentActivities)
        activities.push_back({{"icon", a.icon}, {"label", a.label}, {"detail", a.detail}});
    for (const auto& m : s.mcpServers)
        servers.push_back(
            {{"name", m.name},
             {"toolCount", m.toolCount},
             {"connected", m.connected},
             {"statusRaw", m.statusRaw},
             {"version", m.version ? json(*m.version) : json(nullptr)},
             {"connectionTime", m.connectionTime ? json(*m.connectionTime) : json(nullptr)}});
    return {{"isMonitoring", monitoring},
            {"isWaitingForSession", waiting},
            {"status", s.status.label()},
            {"model", s.currentModel},
            {"inputTokens", s.inputTokens},
            {"outputTokens", s.outputTokens},
            {"cacheReadTokens", s.cacheReadTokens},
            {"totalTokens", s.totalTokens()},
            {"contextTokens", s.contextTokens},
            {"contextPercent", s.contextPercent()},
            {"messageCount", s.messageCount},
            {"toolCallCount", s.toolCallCount},
            {"subagents", subagents},
            {"recentActivities", activities},
            {"mcpServers", servers}};
}

// The caller returns this value, so any bad command line exits with status 2.
int usage() {
    std::fprintf(stderr, "usage: claude-probe [--exit-after-ms N] WORKING_DIRECTORY\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A negative value means no timeout: the probe runs until the monitor stops.
    long exitAfterMs = -1;
    std::string dir;
    for (int i = 1; i < argc; ++i) {
        // The flag only counts when a value follows it; a trailing flag falls to the next branch
        // and is rejected, and a non-numeric value parses as 0.
        if (!std::strcmp(argv[i], "--exit-after-ms") && i + 1 < argc)
            exitAfterMs = std::strtol(argv[++i], nullptr, 10);
        else if (argv[i][0] == '-')
            return usage();
        else
            dir = argv[i];
    }
    if (dir.empty())
        return usage();

    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    ClaudeSessionMonitor monitor;
    // Each state is printed as one line and flushed at once, so a reader on a pipe sees it without
    // delay.
    auto print = [&monitor] {
        std::string line =
            toJson(monitor.state(), monitor.isMonitoring(), monitor.isWaitingForSession()).dump();
        std::fprintf(stdout, "%s\n", line.c_str());
        std::fflush(stdout);
    };
    // The connections are kept so they can be cut before the monitor is destroyed.
    std::vector<sigc::connection> connections;
    connections.push_back(monitor.signalStateChanged().connect(print));
    // Every attention value other than Question is printed as "finished".
    connections.push_back(monitor.signalAttention().connect([](ClaudeAttention attention) {
        std::fprintf(stdout, "{\"attention\":\"%s\"}\n",
                     attention == ClaudeAttention::Question ? "question" : "finished");
        std::fflush(stdout);
    }));
    // The monitor moves from waiting to following without a moment of
    // neither; neither means it has stopped.
    auto onPhase = [&] {
        // A phase change is printed too, so the final stopped state still appears before the loop
        // quits.
        print();
        if (!monitor.isWaitingForSession() && !monitor.isMonitoring())
            g_main_loop_quit(loop);
    };
    connections.push_back(monitor.signalIsWaitingForSessionChanged().connect(onPhase));
    connections.push_back(monitor.signalIsMonitoringChanged().connect(onPhase));
    // This is called only after all handlers are connected, so the earliest changes are printed.
    monitor.startMonitoring(dir, std::nullopt);
    guint timeout = 0;
    // A value of 0 still adds a source, which quits the loop on its first iteration.
    if (exitAfterMs >= 0)
        timeout = g_timeout_add(
            static_cast<guint>(exitAfterMs),
            [](gpointer l) {
                g_main_loop_quit(static_cast<GMainLoop*>(l));
                // Returning G_SOURCE_REMOVE makes the timeout fire at most once.
                return G_SOURCE_REMOVE;
            },
            loop);
    g_main_loop_run(loop);
    // After the timeout has fired its source is already gone, so it is removed only if it still
    // exists.
    if (timeout && g_main_context_find_source_by_id(nullptr, timeout))
        g_source_remove(timeout);
    // The monitor stops as it is destroyed, after the loop is gone: nothing
    // may answer its last signals.
    for (auto& c : connections)
        c.disconnect();
    g_main_loop_unref(loop);
    return 0;
}
