// Where the test peers (Claude Code CLI, MCP server) are installed:
// $VANTOREL_PEERS_DIR, else <build dir>/peers (see scripts/peers.sh).
#pragma once

#include "platform/SupportPaths.h"

#include <glib.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vantorel::test {

inline std::string peersDir() {
    if (const char* dir = std::getenv("VANTOREL_PEERS_DIR"); dir && *dir)
        return dir;
    return std::string(VANTOREL_BINARY_DIR) + "/peers";
}

// The path of an installed peer program, e.g. peerBinary("claude").
inline std::string peerBinary(const std::string& name) {
    return peersDir() + "/node_modules/.bin/" + name;
}

// Runs the real Claude Code CLI in a folder (the sealed home by default)
// with a time limit; its output and error text together.
inline std::string runClaudeCli(const std::vector<std::string>& args,
                                const std::string& folder = {}) {
    std::vector<std::string> argv = {"timeout", "120", peerBinary("claude")};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    const std::string cwd = folder.empty() ? SupportPaths::homeDirectory() : folder;
    g_spawn_sync(cwd.c_str(), cargv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                 &err, nullptr, nullptr);
    std::string text = std::string(out ? out : "") + (err ? err : "");
    g_free(out);
    g_free(err);
    return text;
}

// Starts a program with extra environment variables, in a folder (the
// current one by default), its output discarded; the caller reaps it. 0 when
// it could not start.
inline GPid spawnQuietly(std::vector<std::string> argv,
                         const std::vector<std::pair<std::string, std::string>>& vars = {},
                         const std::string& folder = {}) {
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    gchar** envp = g_get_environ();
    for (const auto& [var, value] : vars)
        envp = g_environ_setenv(envp, var.c_str(), value.c_str(), TRUE);
    GPid pid = 0;
    const bool ok = g_spawn_async(
        folder.empty() ? nullptr : folder.c_str(), cargv.data(), envp,
        static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH |
                                 G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
        nullptr, nullptr, &pid, nullptr);
    g_strfreev(envp);
    return ok ? pid : 0;
}

} // namespace vantorel::test
