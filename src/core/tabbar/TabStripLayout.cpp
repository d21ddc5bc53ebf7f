// Tab strip layout decisions: pills that fit, overflow, pill looks.
#include "core/tabbar/TabStripLayout.h"

#include <algorithm>

namespace vantorel {

bool TabStripLayout::isClaudeTab(const SessionTab& tab) {
    return tab.kind.kase == TabKind::Case::claudeCode || tab.isClaudeDetected;
}

// For example, width 580 gives (580 - 100) / 120 = 4 pills. Widths 150, 0 or negative give 0 or
// less here and are raised to 1.
int TabStripLayout::maxVisible(int width) {
    // Integer division truncates toward zero, so narrow widths give 0 here.
    return std::max(1, (width - kReservedWidth) / kPillWidth);
}

// When every tab fits, each tab gets a pill in order. When they overflow, only the active tab
// keeps a pill and the menu counts all tabs. A missing or unknown active id then leaves no pill at
// all. With width 580 and five tabs, the strip overflows.
TabStripLayout::Plan TabStripLayout::plan(const std::vector<SessionTab>& tabs,
                                          const std::optional<std::string>& activeTabID,
                                          int width) {
    Plan plan;
    // The add menu appears only when the session has at least one tab.
    plan.showsAddMenu = !tabs.empty();
    const bool overflows = static_cast<size_t>(maxVisible(width)) < tabs.size();
    if (!overflows) {
        for (const auto& tab : tabs)
            plan.pillTabIDs.push_back(tab.id);
        return plan;
    }
    plan.showsOverflowMenu = true;
    plan.overflowCount = tabs.size();
    if (activeTabID) {
        const auto active = std::find_if(tabs.begin(), tabs.end(),
                                         [&](const SessionTab& t) { return t.id == *activeTabID; });
        if (active != tabs.end())
            plan.pillTabIDs.push_back(active->id);
    }
    return plan;
}

TabStripLayout::PillLook TabStripLayout::pillLook(const SessionTab& tab, bool isActive,
                                                  bool isHovered, size_t tabCount) {
    PillLook look;
    // A Claude tab keeps its teal sparkles whether or not it is active; only the opacity drops to
    // 0.5 when inactive.
    if (isClaudeTab(tab)) {
        look.icon = "sparkles";
        look.iconColor = TabBarColor::teal;
        look.iconOpacity = isActive ? 1.0 : 0.5;
    } else {
        look.icon = tab.kind.icon();
        look.iconColor = isActive ? TabBarColor::text0 : TabBarColor::text2;
    }
    look.nameMedium = isActive;
    look.nameColor = isActive    ? TabBarColor::text0
                     : isHovered ? TabBarColor::text1
                                 : TabBarColor::text2;
    // A lone tab gets no close button. With two or more tabs the button exists but shows only on
    // the active or hovered pill.
    look.hasCloseButton = tabCount >= 2;
    look.closeButtonVisible = look.hasCloseButton && (isActive || isHovered);
    return look;
}

} // namespace vantorel
