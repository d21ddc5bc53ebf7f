/*
 * Tests how activating a skin registers its font files with the process and what Pango sees
 * afterwards. Each test writes skin folders into a fresh temporary application folder and runs
 * discovery. It then activates skins and reads registeredFontPaths, the Pango family list or the
 * font map's serial. home and fonts are declared before the manager, so they are built before it
 * and destroyed after it. TearDown removes the temporary folder after each test.
 */
#include "core/skins/SkinFontRegistry.h"
#include "core/skins/SkinManager.h"
#include "support/LogCapture.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

using namespace vantorel;
using nlohmann::json;

namespace {

// Both paths are computed at static initialisation: one from the source skins folder, one from the
// fixtures folder that the build defines.
const std::string kHackFile = test::sourceSkinsDirectory() + "/phosphor/Hack-Regular.ttf";
const std::string kFixtureFontFile =
    std::string(VANTOREL_FIXTURES_DIR) + "/fonts/VantorelFixtureMono.ttf";

// Lists every family in Pango's default cairo font map and compares names exactly. Only the
// returned array is freed with g_free, not the families in it.
bool pangoHasFamily(const std::string& name) {
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &count);
    bool found = false;
    for (int i = 0; i < count; ++i)
        found = found || name == pango_font_family_get_name(families[i]);
    g_free(families);
    return found;
}

// File names alone, sorted, so comparisons ignore folders and registration order.
std::vector<std::string> baseNames(const std::vector<std::string>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths)
        out.push_back(std::filesystem::path(p).filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

class SkinFonts : public ::testing::Test {
  protected:
    void SetUp() override {
        appFolder = test::makeTempDir("vantorel-font-skins");
        manager.setApplicationSkinsDirectory(appFolder);
    }
    void TearDown() override { test::removeTree(appFolder); }
    // Writes a minimal skin under the app folder, with font as typography.terminalFont when given.
    // Returns the skin's folder so the test can add files to it.
    std::string makeSkin(const std::string& id, std::optional<std::string> font) {
        json skin = test::minimalSkin(id);
        if (font)
            skin["typography"] = {{"terminalFont", *font}};
        test::writeSkin(appFolder, id, skin);
        return appFolder + "/" + id;
    }

    test::TempHome home;
    test::FontsUnregistered fonts;
    std::string appFolder;
    SkinManager manager;
};

// A family no system has: the fixture is a small font renamed for these tests.
TEST_F(SkinFonts, RegisteredFontStaysVisibleToPangoAfterTheSkinChanges) {
    // The family must be absent before activation, so that finding it afterwards shows it came
    // from the skin's file.
    const std::string family = "Vantorel Fixture Mono";
    ASSERT_FALSE(pangoHasFamily(family));
    const std::string folder = makeSkin("fixture", family);
    test::writeFile(folder + "/VantorelFixtureMono.ttf", test::readFile(kFixtureFontFile));
    manager.discoverSkins();
    manager.setActiveSkinID("fixture");
    EXPECT_EQ(baseNames(manager.registeredFontPaths()),
              (std::vector<std::string>{"VantorelFixtureMono.ttf"}));
    EXPECT_TRUE(pangoHasFamily(family));
    // familyForName maps both spellings, with and without spaces, to the registered family name.
    for (const char* name : {"Vantorel Fixture Mono", "VantorelFixtureMono"})
        EXPECT_EQ(SkinFontRegistry::familyForName(name), family) << name;

    // Toggling the mode, clearing the skin and choosing it again must neither add a path nor drop
    // the family from Pango.
    manager.toggle();
    EXPECT_EQ(manager.registeredFontPaths().size(), 1u) << "a mode switch registers nothing more";
    EXPECT_TRUE(pangoHasFamily(family));

    manager.setActiveSkinID(std::nullopt);
    EXPECT_EQ(manager.registeredFontPaths().size(), 1u);
    EXPECT_TRUE(pangoHasFamily(family)) << "unregistering would re-measure all text";
    manager.setActiveSkinID("fixture");
    EXPECT_EQ(manager.registeredFontPaths().size(), 1u) << "not registered twice";
}

// Of all the files written, only AtLimit.TTF registers. This shows that a file of exactly
// kMaxFontFileBytes passes, one byte more does not, and the .TTF suffix matches despite its case.
// Skipped are the nested file, the .woff2 copy of the same font, a .otf holding plain text, a
// symlink and a FIFO.
TEST_F(SkinFonts, OnlyPlainTopLevelFontFilesWithinTheLimitRegister) {
    const std::string folder = makeSkin("fonts", "Hack");
    const std::string font = test::readFile(kHackFile);
    std::string padded = font;
    // resize pads the real font with zero bytes up to exactly the limit; the push_back then makes
    // the next copy one byte over.
    padded.resize(SkinFontRegistry::kMaxFontFileBytes, '\0');
    test::writeFile(folder + "/AtLimit.TTF", padded);
    padded.push_back('\0');
    test::writeFile(folder + "/OverLimit.ttf", padded);
    test::writeFile(folder + "/fonts/Nested.ttf", font);
    test::writeFile(folder + "/Other.woff2", font);
    test::writeFile(folder + "/NotAFont.otf", "plain text");
    ASSERT_EQ(symlink(kHackFile.c_str(), (folder + "/Linked.ttf").c_str()), 0);
    // A FIFO named like a font file must be skipped rather than read.
    ASSERT_EQ(mkfifo((folder + "/Pipe.ttf").c_str(), 0600), 0);

    manager.discoverSkins();
    manager.setActiveSkinID("fonts");
    EXPECT_EQ(baseNames(manager.registeredFontPaths()), (std::vector<std::string>{"AtLimit.TTF"}));
}

// A font file in the folder is ignored when the skin names no terminal font.
TEST_F(SkinFonts, FontsRegisterOnlyWhenTheSkinNamesOne) {
    const std::string folder = makeSkin("no-font-name", std::nullopt);
    test::writeFile(folder + "/Hack.ttf", test::readFile(kHackFile));
    manager.discoverSkins();
    manager.setActiveSkinID("no-font-name");
    EXPECT_TRUE(manager.registeredFontPaths().empty());
}

// The named family exists nowhere, so lookup fails even after registration. Capture starts after
// discovery, so only the activation and the reload log. Each adds one Debug entry, which makes
// two.
TEST_F(SkinFonts, MissingFontIsLoggedOncePerActivation) {
    makeSkin("missing", "No Such Font Family 7f3a");
    manager.discoverSkins();
    test::LogCapture log;
    manager.setActiveSkinID("missing");
    manager.reloadCurrentSkin();
    const auto entries = log.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, VRLog::Level::Debug);
    EXPECT_EQ(entries[0].second,
              "Skin font 'No Such Font Family 7f3a' not found after registration");
    EXPECT_EQ(manager.currentSkin().id, "missing") << "the skin still becomes current";
}

// Mode and skin switches leave the font map alone once the skins' fonts are
// registered: its every change makes the toolkit measure and draw all text
// again. Only a skin bringing fonts not yet registered changes it.
TEST_F(SkinFonts, SwitchesLeaveTheFontMapAloneOnceFontsAreRegistered) {
    // Two skins carry the same Hack file in their own folders; a third names no font.
    for (const char* id : {"first", "second"}) {
        const std::string folder = makeSkin(id, "Hack");
        std::filesystem::copy_file(kHackFile, folder + "/Hack-Regular.ttf");
    }
    makeSkin("fontless", std::nullopt);
    manager.discoverSkins();
    PangoFontMap* map = pango_cairo_font_map_get_default();
    manager.setActiveSkinID("first");
    ASSERT_EQ(manager.registeredFontPaths().size(), 1u);
    // Pango changes the font map's serial whenever the map changes. An unchanged serial therefore
    // shows that nothing was registered or removed.
    guint serial = pango_font_map_get_serial(map);

    manager.toggle();
    manager.toggle();
    manager.reloadCurrentSkin();
    manager.setActiveSkinID("fontless");
    manager.setActiveSkinID(std::nullopt);
    manager.setActiveSkinID("first");
    EXPECT_EQ(pango_font_map_get_serial(map), serial);
    EXPECT_EQ(baseNames(manager.registeredFontPaths()),
              (std::vector<std::string>{"Hack-Regular.ttf"}));

    // The second skin's copy lives at another path, so it registers. The serial moves and a second
    // path is appended; rfind with position 0 checks that this path starts with the second skin's
    // folder.
    manager.setActiveSkinID("second");
    EXPECT_NE(pango_font_map_get_serial(map), serial) << "another skin's fonts";
    ASSERT_EQ(manager.registeredFontPaths().size(), 2u);
    EXPECT_EQ(manager.registeredFontPaths().back().rfind(appFolder + "/second/", 0), 0u);
    serial = pango_font_map_get_serial(map);
    // Both copies are now registered, so switching among the skins and the built-in theme leaves
    // the serial alone.
    manager.setActiveSkinID("first");
    manager.setActiveSkinID(std::nullopt);
    manager.setActiveSkinID("second");
    EXPECT_EQ(pango_font_map_get_serial(map), serial);
}
