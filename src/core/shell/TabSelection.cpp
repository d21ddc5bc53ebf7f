// The select-or-add rule of the status bar's and panels' editor buttons.
#include "core/shell/TabSelection.h"

namespace vantorel {

namespace {
// Kinds of different case never match. A configuration editor must also share the target and a
// document must share the filename; every other case matches on case alone.
bool matches(const TabKind& tab, const TabKind& wanted) {
    if (tab.kase != wanted.kase)
        return false;
    if (wanted.kase == TabKind::Case::configEditor)
        return tab.target == wanted.target;
    if (wanted.isDocument())
        return tab.filename == wanted.filename;
    return true;
}
} // namespace

TabSelection TabSelection::selectOrAdd(bool hasActiveSession, const std::vector<SessionTab>& tabs,
                                       const TabKind& kind) {
    // With no active session there is nowhere to select or add, so the default result comes back:
    // nothing, with an empty id.
    if (!hasActiveSession)
        return {};
    for (const auto& tab : tabs)
        if (matches(tab.kind, kind))
            return {Action::select, tab.id};
    return {Action::add, {}};
}

} // namespace vantorel
