// The file work of the registry's edits, run on the file worker: each writes
// one server key of ~/.claude.json (or our switched-off store) and returns
// whether it was written. None touches the list.
#pragma once

#include "base/Result.h"
#include "core/mcp/MCPRemoveResult.h"
#include "core/mcp/MCPServerEntry.h"

#include <map>
#include <string>

namespace vantorel {

class MCPServerWrites {
  public:
    // Moves an active server's definition to the switched-off store.
    static Result<void> switchOff(const MCPServerEntry& e);
    // Brings a switched-off server's definition back into ~/.claude.json.
    static Result<void> switchOn(const MCPServerEntry& e);
    // Writes the modelled members of `e` where its definition lives now.
    static Result<void> edit(const MCPServerEntry& e);
    // Adds `e` to the global servers; refuses a name the file already holds.
    static Result<void> add(const MCPServerEntry& e,
                            const std::map<std::string, std::string>& headers);
    static MCPRemoveResult remove(const MCPServerEntry& e);
};

} // namespace vantorel
