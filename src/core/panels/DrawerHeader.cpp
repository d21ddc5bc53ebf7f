// Drawer headers.
#include "core/panels/DrawerHeader.h"

#include "core/mcp/views/MCPShownText.h"

namespace vantorel {

// Closed takes the fallback below, an empty title under the server symbol.
DrawerHeader DrawerHeader::forMode(const BottomDrawerMode& mode) {
    switch (mode.kase) {
    case BottomDrawerMode::Case::cheatSheet:
        return {"keyboard", "Shortcuts"};
    case BottomDrawerMode::Case::addMCP:
        return {"server.rack", "Add MCP Server"};
    case BottomDrawerMode::Case::mcpDetail:
        // The name comes from a file or a peer, so it is cut and direction-isolated before
        // becoming a title.
        return {"server.rack", MCPShownText::name(mode.serverName)};
    case BottomDrawerMode::Case::closed:
        break;
    }
    return {"server.rack", ""};
}

} // namespace vantorel
