// What the title row says runs in a tab: Claude Code's live state, the
// settings editor's name, the shell, or the document's file name.
#pragma once

#include "core/claude/ClaudeSessionState.h"
#include "core/tabbar/TabStripLayout.h"
#include "models/SessionTab.h"

#include <optional>
#include <string>

namespace vantorel {

struct ProcessLabel {
    // What the label reads of the Claude Code session monitor.
    struct MonitorReading {
        bool isMonitoring = false;
        ClaudeSessionState::Status status;
    };

    std::string text;
    TabBarColor textColor = TabBarColor::text2;
    // The small status circle before the text; none when not followed.
    std::optional<TabBarColor> circleColor;

    // `monitor` is empty when the bar was built without a monitor; a
    // terminal tab shows `terminalProgram`, the program in its foreground.
    static ProcessLabel forTab(const SessionTab& tab, const std::optional<MonitorReading>& monitor,
                               const std::string& terminalProgram = kUnknownProgram);

    static constexpr const char* kUnknownProgram = "shell";

    friend bool operator==(const ProcessLabel&, const ProcessLabel&) = default;
};

} // namespace vantorel
