// How the tab strip lays out its pills for its width, and how each pill looks
// for the tab's state; the view only draws what this decides.
#pragma once

#include "models/SessionTab.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantorel {

// The theme colours the tab bar draws with, named so core stays free of the
// skin's view types; the view maps each to the current skin's colour.
enum class TabBarColor { text0, text1, text2, text3, teal };

class TabStripLayout {
  public:
    // Width kept for the paddings and the add menu, and the width one pill
    // is counted with.
    static constexpr int kReservedWidth = 100;
    static constexpr int kPillWidth = 120;

    // A tab shows as Claude Code when it is a Claude Code tab or Claude Code
    // was detected running in it.
    static bool isClaudeTab(const SessionTab& tab);

    // The number of pills that fit: at least one.
    static int maxVisible(int width);

    struct Plan {
        // The tabs that get a pill, in tab order.
        std::vector<std::string> pillTabIDs;
        bool showsOverflowMenu = false;
        // The overflow menu's number: every tab of the session.
        size_t overflowCount = 0;
        bool showsAddMenu = false;
    };
    static Plan plan(const std::vector<SessionTab>& tabs,
                     const std::optional<std::string>& activeTabID, int width);

    struct PillLook {
        std::string icon; // symbol name
        TabBarColor iconColor = TabBarColor::text2;
        double iconOpacity = 1.0;
        bool nameMedium = false;
        TabBarColor nameColor = TabBarColor::text2;
        bool hasCloseButton = false;
        // The close button keeps its place when hidden.
        bool closeButtonVisible = false;
    };
    static PillLook pillLook(const SessionTab& tab, bool isActive, bool isHovered, size_t tabCount);
};

} // namespace vantorel
