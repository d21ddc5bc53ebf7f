// What the skin selector shows and does: the built-in card and one card per
// discovered skin with its swatches and active mark, the dark and light
// buttons, and choosing a skin (activated at once, stored in "config.json").
#pragma once

#include "core/Color.h"
#include "core/skins/SkinDefinition.h"

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

class SkinManager;

class SkinSelectorModel {
  public:
    struct Card {
        // Absent for the built-in theme.
        std::optional<std::string> id;
        std::string name;
        std::string description;
        // At most kSwatchCount.
        std::vector<RGBA> swatches;
        bool isActive = false;
    };

    explicit SkinSelectorModel(SkinManager& manager);

    Card defaultCard() const;
    // One card per discovered skin, in the manager's order; empty hides the
    // grid and its divider.
    std::vector<Card> skinCards() const;
    bool isModeActive(bool dark) const;
    // Whether the card of this id (absent: the built-in theme) is the active one.
    bool isCardActive(const std::optional<std::string>& id) const;

    // Each time the selector comes on screen: skins added since are listed.
    void appear();
    // Nothing when the mode is already the requested one.
    void chooseMode(bool dark);
    // Activates the skin (absent: the built-in theme) and stores its id in the
    // configuration, also when it is already the active one.
    void choose(const std::optional<std::string>& id);

    // Up to four swatches: the skin's single-palette bg0, bg1, purple and teal
    // as far as given, then the current skin's bg2.
    std::vector<RGBA> previewColors(const SkinDefinition& skin) const;

    static constexpr size_t kSwatchCount = 4;
    static constexpr const char* kDefaultName = "Default";
    static constexpr const char* kDefaultDescription = "Vantorel built-in theme";

  private:
    SkinManager& manager_;
};

} // namespace vantorel
