// The colours and words that show an MCP server's state.
#include "core/mcp/views/MCPStatusStyle.h"

#include "core/VR.h"

namespace vantorel {

using Kind = MCPStatus::Kind;

// The one fixed colour: statusColor hands it back as a ThemeColor too, so failed cards stay this
// red across skin switches.
RGBA MCPStatusStyle::failedRed() {
    return colorFromHex("ff6b6b");
}

std::string MCPStatusStyle::word(const MCPServerEntry& entry) {
    // A switched-off server reads "off" whatever its status, a failed one included.
    return entry.isActive ? entry.status.label() : "off";
}

ThemeColor MCPStatusStyle::statusColor(const MCPServerEntry& entry) {
    // Checked before the status, so a switched-off server is text3 even while connected or failed.
    if (!entry.isActive)
        return &VR::text3;
    switch (entry.status.kind) {
    case Kind::connected:
        return &VR::teal;
    case Kind::connecting:
    case Kind::needsAuth:
        return &VR::amber;
    case Kind::idle:
    case Kind::unknown:
        return &VR::text2;
    case Kind::failed:
        return failedRed();
    }
    // Reached only for a kind value outside the listed cases.
    return &VR::text2;
}

// Panel dots differ from the cards only for switched-off, connecting, idle and unknown servers;
// connected, needsAuth and failed fall through to statusColor's teal, amber and red.
ThemeColor MCPStatusStyle::panelDotColor(const MCPServerEntry& entry) {
    if (!entry.isActive)
        return ThemeColor::memberAtAlpha(&VR::text3, 0.3);
    switch (entry.status.kind) {
    case Kind::connecting:
        return ThemeColor::memberAtAlpha(&VR::amber, 0.6);
    case Kind::idle:
        return &VR::dotIdle;
    case Kind::unknown:
        return &VR::text3;
    default:
        return statusColor(entry);
    }
}

ThemeColor MCPStatusStyle::panelWordColor(const MCPServerEntry& entry) {
    return statusColor(entry);
}

ThemeColor MCPStatusStyle::detailDotColor(const MCPServerEntry& entry) {
    // Ignores isActive, so a switched-off server that is still connected shows teal here.
    return entry.status.isConnected() ? &VR::teal : &VR::amber;
}

ThemeColor MCPStatusStyle::sourceBadgeColor(ConfigSource source) {
    return configSourceIsCloud(source) ? &VR::purple : &VR::teal;
}

} // namespace vantorel
