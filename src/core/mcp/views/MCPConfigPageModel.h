// What the MCP configuration page and panel derive from the registry's list:
// the source sections, the counters, the folder line.
#pragma once

#include "core/mcp/MCPServerSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct MCPServerSection {
    std::string title;
    std::string subtitle;
    // The section's entries, shared with the list.
    MCPServerSnapshot servers;
    bool editable = false;
    bool operator==(const MCPServerSection&) const = default;
};

struct MCPServerStatistics {
    int total = 0;
    int connected = 0; // switched-off servers count too
    int global = 0;
    int cloud = 0;
    int active = 0; // the panel header's count
    bool operator==(const MCPServerStatistics&) const = default;
};

class MCPConfigPageModel {
  public:
    // Global, local, project and cloud sections in that order, each keeping the
    // list's order; sections without servers are left out. Global and local
    // servers are editable; project servers belong to the project's file.
    static std::vector<MCPServerSection> sections(const MCPServerSnapshot& servers);
    // The place of the server's section in that order (0 global ... 3 cloud),
    // for views that group the list without copying its entries.
    static size_t sectionIndex(const MCPServerEntry& entry);
    static MCPServerStatistics statistics(const MCPServerSnapshot& servers);
    // The project folder with the home folder as "~"; "~" without a folder.
    static std::string folderLine(const std::optional<std::string>& projectDirectory);
    static std::string testAllLabel(bool isRefreshing);
    static std::string cloudNote();

    // Whether the page and the drawer offer Edit, Remove and switching off:
    // only for servers of ~/.claude.json (global and local), the one file we write.
    static bool isEditable(const MCPServerEntry& entry);
    // Why an edit of `entry` cannot be made here; none when it can.
    static std::optional<std::string> editRefusal(const MCPServerEntry& entry);
};

} // namespace vantorel
