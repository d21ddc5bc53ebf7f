// What the server list becomes when something reports on its servers: the
// Claude Code tool's listing, the session's status lines, a check under way,
// or the files read again for servers only the tool knew. Each takes the
// list's shared entries and changes only the ones the report is about;
// every other entry stays the same pointer.
#pragma once

#include "core/mcp/ClaudeMCPListParser.h"
#include "core/mcp/MCPServerSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class MCPStatusMerge {
  public:
    using Pointers = MCPServerSnapshot::Pointers;

    // A server the list does not define, as a report names it.
    static MCPServerEntry reportedEntry(const std::string& name, ConfigSource source,
                                        MCPStatus status);

    // One server's status from the session: found by id, else by a name
    // either contains. A server not listed is added in its place. Returns
    // whether it was added.
    static bool reportStatus(Pointers& list, const std::string& id, const MCPStatus& status,
                             const std::optional<std::string>& version,
                             const std::optional<std::string>& connectionTime);

    // The tool's listing: listed servers take its statuses (and a remote
    // address they lacked); others are added as the tool describes them.
    // Returns the names added that the tool alone knows (not cloud ones).
    static std::vector<std::string> mergeDiscovered(Pointers& list,
                                                    const std::vector<DiscoveredServer>& found);

    // A local server being checked that the tool did not report goes back to
    // waiting; HTTP and SSE servers report on their own.
    static void forgetUnreportedChecks(Pointers& list, const std::vector<DiscoveredServer>& found);

    // Servers of `names` known only from the tool take their definition,
    // place and scope from the files just read, keeping what was reported.
    static void classifyFromFiles(Pointers& list, const std::vector<std::string>& names,
                                  const Pointers& read);

    // Marks the `ids` that are active as being checked; returns the ones
    // checked at their own address (HTTP or SSE), and whether any other
    // needs the tool's listing.
    struct Checks {
        std::vector<std::string> remote;
        bool discover = false;
    };
    static Checks startChecks(Pointers& list, const std::vector<std::string>& ids);

    static bool isRemoteAddress(const std::optional<std::string>& url);
};

} // namespace vantorel
