// The skin selector's cards, swatches, mode buttons and the stored choice.
#include "core/skins/SkinSelectorModel.h"

#include "core/NotificationCenter.h"
#include "core/skins/SkinManager.h"
#include "core/skins/SkinResolver.h"
#include "core/config/VantorelConfig.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantorel;
using nlohmann::json;

// Each test gets its own fixture, and with it a fresh temporary home, a skins folder, a
// SkinManager and a model bound to that manager. `home` is declared before `manager` and `model`,
// so it is constructed before them and destroyed after them.
class SkinSelectorModelTest : public ::testing::Test {
  protected:
    // The skins folder is handed to the manager before any test body runs. The observer counts
    // every themeChanged post in `themePosts`, so tests can tell whether an action reloaded the
    // theme.
    void SetUp() override {
        appFolder = test::makeTempDir("vantorel-selector-skins");
        manager.setApplicationSkinsDirectory(appFolder);
        connection = NotificationCenter::defaultCenter().observe(
            Notifications::themeChanged, [this](const auto&) { ++themePosts; });
    }
    // The observer lambda captures `this`, so the connection is cut before the fixture and its
    // counter go away.
    void TearDown() override {
        connection.disconnect();
        test::removeTree(appFolder);
    }
    // `json::update` merges only top-level keys. For example, `{"author": "Someone"}` adds an
    // author next to the minimal skin's fields, while a `"colors"` object would replace the whole
    // colours entry.
    void addSkin(const std::string& id, const json& extra = json::object()) {
        json skin = test::minimalSkin(id, "Skin " + id);
        skin.update(extra);
        test::writeSkin(appFolder, id, skin);
    }
    // The file is re-read and re-parsed on every call, so assertions see what was saved to disk
    // and not any in-memory config.
    json configFile() const { return json::parse(test::readFile(VantorelConfig::configURL())); }

    test::TempHome home;
    std::string appFolder;
    SkinManager manager;
    SkinSelectorModel model{manager};
    int themePosts = 0;
    sigc::connection connection;
};

// With no skins on disk, the only card is the built-in one. It has no id and four fixed swatches,
// and it is active because no active id has been set.
TEST_F(SkinSelectorModelTest, OnlyTheBuiltinCardWithoutSkins) {
    model.appear();
    EXPECT_TRUE(model.skinCards().empty());
    const auto card = model.defaultCard();
    EXPECT_FALSE(card.id);
    EXPECT_EQ(card.name, "Default");
    EXPECT_EQ(card.description, "Vantorel built-in theme");
    EXPECT_EQ(card.swatches, (std::vector<RGBA>{colorFromHex("7c4dff"), colorFromHex("00d4b6"),
                                                colorFromHex("0a0a0f"), colorFromHex("12121c")}));
    EXPECT_TRUE(card.isActive);
}

TEST_F(SkinSelectorModelTest, CardsFollowDiscoveryAndTheActiveId) {
    model.appear();
    addSkin("plain");
    addSkin("written", {{"description", "A note"}, {"author", "Someone"}});
    addSkin("signed", {{"author", "Someone"}});
    model.appear(); // a skin added while the selector was away shows on its return
    auto cards = model.skinCards();
    // The cards come out as plain, signed, written, which is not the order they were added
    // (written came before signed). Description falls back to the author when a skin has none, but
    // "written" shows its own description even though it also has an author.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].name, "Skin plain");
    EXPECT_EQ(cards[0].description, "");
    EXPECT_EQ(cards[1].description, "Someone");
    EXPECT_EQ(cards[2].description, "A note");

    // Only the card whose id matches turns active, and the built-in card stops being active once
    // any id is set.
    manager.setActiveSkinID("signed");
    cards = model.skinCards();
    EXPECT_TRUE(cards[1].isActive);
    EXPECT_FALSE(cards[0].isActive || cards[2].isActive || model.defaultCard().isActive);

    // An id that matches no skin leaves every card inactive.
    manager.setActiveSkinID("gone");
    for (const auto& card : model.skinCards())
        EXPECT_FALSE(card.isActive);
    EXPECT_FALSE(model.defaultCard().isActive);
}

TEST_F(SkinSelectorModelTest, SwatchesComeFromTheSinglePaletteThenTheCurrentBg2) {
    // This is the current skin's `bg2`, captured once. It fills every swatch slot that the single
    // palette does not supply.
    const RGBA bg2 = manager.currentSkin().bg2;
    struct Case {
        const char* what;
        json skin;
        std::vector<RGBA> swatches;
    };
    // The four slots are bg0, bg1, purple and teal, in that order, and hex works with or without
    // '#'. A dual palette is ignored entirely. A `bg2` inside `colors` never becomes a swatch: in
    // the last case, `#ffffff` appears nowhere in the result.
    const Case cases[] = {
        {"bg0 and teal",
         {{"colors", {{"bg0", "#101010"}, {"teal", "00ff00"}}}},
         {colorFromHex("101010"), colorFromHex("00ff00"), bg2, bg2}},
        {"no colours", json::object(), {bg2, bg2, bg2, bg2}},
        {"only dual palettes",
         {{"colors", {{"mode", "dual"}, {"dark", {{"bg0", "#ff0000"}}}}}},
         {bg2, bg2, bg2, bg2}},
        {"all four in order, rgba parsed",
         {{"colors",
           {{"teal", "#000004"},
            {"purple", "#000003"},
            {"bg1", "rgba(255, 0, 0, 0.5)"},
            {"bg0", "#000001"},
            {"bg2", "#ffffff"}}}},
         {colorFromHex("000001"), SkinResolver::parseColor("rgba(255, 0, 0, 0.5)"),
          colorFromHex("000003"), colorFromHex("000004")}},
    };
    for (const auto& c : cases) {
        json skin = test::minimalSkin("x");
        skin.update(c.skin);
        // The skin goes through `dump` and `decode`, so each case is read as a stored skin file
        // would be.
        auto decoded = SkinDefinition::decode(skin.dump());
        ASSERT_TRUE(decoded) << c.what;
        EXPECT_EQ(model.previewColors(*decoded), c.swatches) << c.what;
    }
}

// Dark is active at the start, so `chooseMode(true)` posts nothing. Switching to light swaps the
// current skin to the light default and posts exactly once.
TEST_F(SkinSelectorModelTest, ModeButtonsToggleOnlyOnChange) {
    EXPECT_TRUE(model.isModeActive(true));
    model.chooseMode(true);
    EXPECT_EQ(themePosts, 0);
    model.chooseMode(false);
    EXPECT_FALSE(manager.isDark());
    EXPECT_TRUE(model.isModeActive(false));
    EXPECT_EQ(manager.currentSkin().id, "default-light");
    EXPECT_EQ(themePosts, 1);
}

TEST_F(SkinSelectorModelTest, ChoosingStoresTheIdAndKeepsOtherKeys) {
    addSkin("harbour");
    model.appear();
    VantorelConfig config = VantorelConfig::load();
    // A non-default key is saved first, so the test can confirm that `choose` rewrites the file
    // without dropping keys it does not own.
    config.terminalFontSize = 17.5;
    ASSERT_TRUE(config.save());

    model.choose("harbour");
    EXPECT_EQ(manager.activeSkinID(), "harbour");
    EXPECT_EQ(manager.currentSkin().id, "harbour");
    EXPECT_EQ(configFile()["activeSkinID"], "harbour");
    EXPECT_EQ(configFile()["terminalFontSize"], 17.5);

    // Choosing the active card again reloads again.
    const int posts = themePosts;
    model.choose("harbour");
    EXPECT_GT(themePosts, posts);

    // Clearing the choice falls back to the dark default, because the mode was never changed here.
    // It also removes the `activeSkinID` key from the file instead of writing null, while
    // `terminalFontSize` survives.
    model.choose(std::nullopt);
    EXPECT_FALSE(manager.activeSkinID());
    EXPECT_EQ(manager.currentSkin().id, "default-dark");
    EXPECT_FALSE(configFile().contains("activeSkinID"));
    EXPECT_EQ(configFile()["terminalFontSize"], 17.5);
}
