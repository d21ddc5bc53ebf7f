// Tab creation and nickname choice.
#include "models/SessionTab.h"

#include "models/Uuid.h"

#include <random>

namespace vantorel {

namespace {

// Each list keeps a fixed order because nicknames returns it as is. "Manifest" sits in both the
// markdown and the JSON lists.
const std::vector<std::string> kMarkdownNames = {
    "Scroll", "Tome", "Codex", "Grimoire", "Manifest", "Ledger",
    "Chronicle", "Opus", "Saga", "Folio", "Memoir", "Draft"};
const std::vector<std::string> kJsonNames = {"Schema", "Manifest", "Blueprint", "Registry",
                                             "Vault", "Index", "Catalog", "Spec"};
const std::vector<std::string> kTerminalNames = {
    "Gorrick", "Pemrick", "Wixby", "Trumbell", "Marlo Vex", "Dunmark", "Skeff",
    "Ollin", "Braskel", "Quell", "Tavner", "Nibbet", "Rook Ashby", "Corbel",
    "Juno Pike", "Hatchley", "Ferrule", "Bramlet", "Kestor", "Fitchen", "Dornell",
    "Lumo", "Vargle", "Mossby", "Tinker Jax", "Orrin Vale", "Cobble", "Zimbrel"};
const std::vector<std::string> kClaudeNames = {
    "Cogwright", "Vexatron", "Quillion", "Brassmind", "Nimbulon", "Ferrox-7",
    "Tallibrain", "Axlewright", "Polyvane", "Kelvane", "Relaymind", "Mnemora",
    "Lattice Core", "Zeta Loom", "Ordinal Six", "Umbrix", "Syntaxa", "Parsec Eleven",
    "Thinkcask", "Corvane", "Ionelle"};
// Returned for configEditor and mcpConfig. nicknameFor gives those kinds fixed names before it
// ever draws from a list.
const std::vector<std::string> kNone;

// uniform_int_distribution rejects out-of-range draws, so no modulo bias.
std::string randomEntry(const std::vector<std::string>& list) {
    // Each thread seeds its own engine once from random_device, so threads share no engine state.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    // The bounds are inclusive. The eight JSON names give indices 0 to 7.
    std::uniform_int_distribution<size_t> pick(0, list.size() - 1);
    return list[pick(engine)];
}

} // namespace

const std::vector<std::string>& SessionTab::nicknames(TabKind::Case kase) {
    switch (kase) {
    case TabKind::Case::markdown:
        return kMarkdownNames;
    case TabKind::Case::json:
        return kJsonNames;
    case TabKind::Case::terminal:
        return kTerminalNames;
    case TabKind::Case::claudeCode:
        return kClaudeNames;
    default:
        return kNone;
    }
}

// Fixed names come first. Only a JSON tab whose file name is exactly "config.json"
// (case-sensitive, path ignored) becomes "Config"; other JSON tabs draw from the JSON list.
std::string SessionTab::nicknameFor(const TabKind& kind) {
    if (kind.kase == TabKind::Case::json && kind.filename == "config.json")
        return "Config";
    if (kind.kase == TabKind::Case::configEditor) {
        switch (kind.target) {
        case ConfigEditorTarget::vantorel:
            return "Settings";
        case ConfigEditorTarget::claudeGlobal:
            return "Claude";
        case ConfigEditorTarget::claudeProject:
            return "Project";
        }
    }
    if (kind.kase == TabKind::Case::mcpConfig)
        return "MCP";
    return randomEntry(nicknames(kind.kase));
}

// nicknameFor reads the member kind, which has just been moved in. This depends on kind being
// declared before nickname in the header.
SessionTab::SessionTab(TabKind k)
    : id(newUuid()), kind(std::move(k)), nickname(nicknameFor(kind)), createdAt(Clock::now()) {}

} // namespace vantorel
