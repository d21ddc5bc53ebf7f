// The skin selector's choices and actions.
#include "core/skins/SkinSelectorModel.h"

#include "core/skins/SkinManager.h"
#include "core/skins/SkinResolver.h"
#include "core/config/VantorelConfig.h"
#include "core/config/VantorelConfigWriter.h"

namespace vantorel {

namespace {

bool isActive(const SkinManager& manager, const std::optional<std::string>& id) {
    // Comparing the optionals means an absent id matches only when no skin is active, which marks
    // the built-in card.
    return manager.activeSkinID() == id;
}

} // namespace

SkinSelectorModel::SkinSelectorModel(SkinManager& manager) : manager_(manager) {}

SkinSelectorModel::Card SkinSelectorModel::defaultCard() const {
    Card card;
    card.name = kDefaultName;
    card.description = kDefaultDescription;
    // Fixed colours, one per swatch.
    for (const char* hex : {"7c4dff", "00d4b6", "0a0a0f", "12121c"})
        card.swatches.push_back(colorFromHex(hex));
    card.isActive = isActive(manager_, std::nullopt);
    return card;
}

std::vector<SkinSelectorModel::Card> SkinSelectorModel::skinCards() const {
    std::vector<Card> cards;
    for (const auto& skin : manager_.availableSkins()) {
        Card card;
        card.id = skin.id;
        card.name = skin.name;
        // The description, else the author, else empty.
        card.description = skin.description.value_or(skin.author.value_or(""));
        card.swatches = previewColors(skin);
        card.isActive = isActive(manager_, skin.id);
        cards.push_back(std::move(card));
    }
    return cards;
}

bool SkinSelectorModel::isCardActive(const std::optional<std::string>& id) const {
    return isActive(manager_, id);
}

bool SkinSelectorModel::isModeActive(bool dark) const {
    return manager_.isDark() == dark;
}

void SkinSelectorModel::appear() {
    manager_.discoverSkins();
}

void SkinSelectorModel::chooseMode(bool dark) {
    // toggle only flips the mode, so calling it when the mode already matches would switch away
    // from it.
    if (manager_.isDark() == dark)
        return;
    manager_.toggle();
}

void SkinSelectorModel::choose(const std::optional<std::string>& id) {
    // Activated and reloaded before saving, so a failed save still leaves the choice in effect.
    manager_.setActiveSkinID(id);
    manager_.reloadCurrentSkin();
    // Only this key is written, onto the file as it is at that moment:
    // keys other writers stored since stay as they are.
    const VantorelConfig loaded = VantorelConfig::load();
    // The loaded copy stays unchanged as the baseline saveChanges compares against.
    VantorelConfig config = loaded;
    config.activeSkinID = id;
    // A failed write is logged; the choice stays in effect for this run.
    (void)VantorelConfigWriter::saveChanges(loaded, config);
}

std::vector<RGBA> SkinSelectorModel::previewColors(const SkinDefinition& skin) const {
    std::vector<RGBA> colors;
    if (skin.colors) {
        for (auto c : {InterfaceColor::bg0, InterfaceColor::bg1, InterfaceColor::purple,
                       InterfaceColor::teal}) {
            // Only the flat palette is read, also for dual skins; absent entries are skipped.
            if (const auto& text = skin.colors->flat[c])
                colors.push_back(SkinResolver::parseColor(*text));
        }
    }
    // A skin giving only bg0 and teal shows those two, then twice the current skin's bg2.
    while (colors.size() < kSwatchCount)
        colors.push_back(manager_.currentSkin().bg2);
    colors.resize(kSwatchCount);
    return colors;
}

} // namespace vantorel
