// The colours and words that show an MCP server's state in the panel, on the
// configuration page and in the drawer's detail.
#pragma once

#include "core/Color.h"
#include "core/mcp/MCPServerEntry.h"
#include "core/theme/ThemeColor.h"

#include <string>

namespace vantorel {

// Colours are theme members where the skin sets them, so views that name
// them follow skin switches.
class MCPStatusStyle {
  public:
    // The one colour no skin changes: failed servers.
    static RGBA failedRed();

    // "off" for a switched-off server, otherwise its status label.
    static std::string word(const MCPServerEntry& entry);
    // Dot and pill colour of the configuration page's cards.
    static ThemeColor statusColor(const MCPServerEntry& entry);
    // The panel row's dot, and its status word's colour.
    static ThemeColor panelDotColor(const MCPServerEntry& entry);
    static ThemeColor panelWordColor(const MCPServerEntry& entry);
    // The drawer detail's dot: teal while connected, amber otherwise.
    static ThemeColor detailDotColor(const MCPServerEntry& entry);
    // Connected servers glow teal, switched off or not.
    static bool glows(const MCPServerEntry& entry) { return entry.status.isConnected(); }
    static ThemeColor sourceBadgeColor(ConfigSource source);
};

} // namespace vantorel
