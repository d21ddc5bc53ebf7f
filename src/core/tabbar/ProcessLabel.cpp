// The title row's process label by tab kind and Claude Code status.
#include "core/tabbar/ProcessLabel.h"

namespace vantorel {

ProcessLabel ProcessLabel::forTab(const SessionTab& tab,
                                  const std::optional<MonitorReading>& monitor,
                                  const std::string& terminalProgram) {
    if (TabStripLayout::isClaudeTab(tab)) {
        // The monitor follows one session; its state shows for whichever
        // Claude tab is active.
        if (!monitor || !monitor->isMonitoring)
            return {"claude", TabBarColor::text2, std::nullopt};
        if (monitor->status.isActive())
            return {monitor->status.shortLabel(), TabBarColor::teal, TabBarColor::teal};
        return {"claude", TabBarColor::text2, TabBarColor::text3};
    }
    switch (tab.kind.kase) {
    case TabKind::Case::configEditor:
        return {label(tab.kind.target), TabBarColor::text2, std::nullopt};
    case TabKind::Case::terminal:
        return {terminalProgram.empty() ? kUnknownProgram : terminalProgram, TabBarColor::text2,
                std::nullopt};
    case TabKind::Case::mcpConfig:
        return {"MCP Config", TabBarColor::text2, std::nullopt};
    case TabKind::Case::markdown:
    case TabKind::Case::json:
        return {tab.kind.filename.empty() ? "new file" : tab.kind.filename, TabBarColor::text2,
                std::nullopt};
    case TabKind::Case::claudeCode:
        break;
    }
    return {"claude", TabBarColor::text2, std::nullopt};
}

} // namespace vantorel
