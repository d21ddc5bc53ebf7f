// What the server list becomes when Claude Code's files are read again after
// another program changed them: the files decide which servers exist and how
// they are defined, while what we learnt of the servers meanwhile (statuses
// from the session, the tool and tests) stays with every server whose
// definition did not change.
#pragma once

#include "core/mcp/MCPServerSnapshot.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vantorel {

class MCPRereadMerge {
  public:
    // `shown`: the list as it stands; `read`: the files' servers read just
    // now; `readBefore`: the names the previous read of the files gave.
    // Returns the new list in the list's order, or nothing when the list
    // stays as it is (the files changed elsewhere, as they mostly do). A
    // server that stays keeps its shown entry, pointer and all.
    static std::optional<MCPServerSnapshot::Pointers>
    merge(const MCPServerSnapshot::Pointers& shown, MCPServerSnapshot::Pointers read,
          const std::set<std::string>& readBefore);
};

} // namespace vantorel
