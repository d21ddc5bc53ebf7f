// Where the test peers (Claude Code CLI, MCP server) are installed:
// $VANTOREL_PEERS_DIR, else <build dir>/peers (see scripts/peers.sh).
#pragma once

#include <cstdlib>
#include <string>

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

} // namespace vantorel::test
