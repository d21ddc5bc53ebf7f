/*
 * Checks how SkinResolver turns a skin definition, or its absence, into a ResolvedSkin. It covers
 * colour text in two parsers, the built-in dark and light defaults, palette choice by mode,
 * clamping of numeric settings, vetting of asset paths, and loading of chrome images from a skin
 * folder. The chrome tests use the ChromeLoading fixture, which gives each test a fresh folder and
 * hands loadChromeAsset one SkinChromeAsset at a time. Later tests pass an ImageCache, or go
 * through resolve and resolveChrome, to see images decoded once, shared between slots and charged
 * against a pixel budget; the last follows that sharing across resolves and a replaced file.
 */
#include "core/skins/SkinResolver.h"
#include "support/SkinFixtures.h"
#include "support/TempHome.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantorel;

namespace {

// Builds an RGBA from 0-255 channel values so expectations can be written as bytes, e.g. rgb(255,
// 128, 0, 0.5) is {1, 128/255, 0, 0.5}; alpha stays a 0-1 fraction.
RGBA rgb(int r, int g, int b, double a = 1) {
    return {r / 255.0, g / 255.0, b / 255.0, a};
}

// Compares all four channels within 1e-9 and labels any failure with what, so cases that divide by
// 255 don't depend on exact floating-point equality.
void expectNear(const RGBA& actual, const RGBA& expected, const std::string& what) {
    EXPECT_NEAR(actual.red, expected.red, 1e-9) << what;
    EXPECT_NEAR(actual.green, expected.green, 1e-9) << what;
    EXPECT_NEAR(actual.blue, expected.blue, 1e-9) << what;
    EXPECT_NEAR(actual.alpha, expected.alpha, 1e-9) << what;
}

// The name is derived from the id so tests can check that both are carried through to the resolved
// skin.
SkinDefinition skinNamed(const std::string& id) {
    return SkinDefinition{.id = id, .name = "Named " + id, .version = "1"};
}

} // namespace

// Pins parseNSColor, the terminal colour parser. Malformed rgba() text gives white, while text
// that is neither rgba() nor usable hex gives black; that includes the uppercase RGBA( prefix,
// which shows that the prefix match is case-sensitive. #abc expects 0x000abc, so short hex is read
// as a number rather than expanded digit by digit.
TEST(SkinResolver, ParsesTerminalColourTexts) {
    const RGBA white{1, 1, 1, 1}, black{0, 0, 0, 1};
    // The cases read channels as 0-1 fractions only when none is above 1: rgba(1, 0, 0, 1) expects
    // red 1.0, but rgba(1,,2,3,4) expects 1/255 because another channel exceeds 1. Empty fields
    // are skipped and fields after alpha are ignored. 600 clamps to 1.0, -5 and -0x10 to 0, and
    // alpha 4 or 7 to 1.
    struct Case {
        const char* text;
        RGBA expected;
    } cases[] = {
        {"rgba(255, 128, 0, 0.5)", rgb(255, 128, 0, 0.5)},
        {"rgba(1, 0, 0, 1)", {1, 0, 0, 1}},
        {"rgba(0.2, 0.4, 0.6)", white},
        {"rgba(1,,2,3,4)", {1 / 255.0, 2 / 255.0, 3 / 255.0, 1}},
        {"rgba(\t10 ,20, 30 , 0.25)", rgb(10, 20, 30, 0.25)},
        {"rgba(1e2, 0, 0, 1)", rgb(100, 0, 0)},
        {"rgba(10, 20, 30, 0.5, junk)", rgb(10, 20, 30, 0.5)},
        {"rgba(1, 2, x, 1)", white},
        {"rgba(nan, 0, 0, 1)", white},
        {"rgba(inf, 0, 0, 1)", white},
        {"rgba(0, 0, 0, -inf)", white},
        {"rgba(600, -5, 0, 7)", {1, 0, 0, 1}},
        // What a floating-point parse takes: a leading plus, hexadecimal floats.
        {"rgba(+255, 0, 0, 1)", {1, 0, 0, 1}},
        {"rgba(0x1p7, 0xFF, 0x0.8p1, +0x1p-1)", rgb(128, 255, 1, 0.5)},
        {"rgba(-0x10, 0, 2, 1)", rgb(0, 0, 2)},
        {"rgba(++1, 0, 0, 1)", white},
        {"rgba(+-1, 0, 0, 1)", white},
        {"rgba(0x-1, 0, 0, 1)", white},
        {"rgba(0x, 0, 0, 1)", white},
        {"rgba(+ 1, 0, 0, 1)", white},
        {"RGBA(255, 0, 0, 1)", black},
        {"#11223344", rgb(0x11, 0x22, 0x33, 0x44 / 255.0)},
        {"#abc", rgb(0, 0x0a, 0xbc)},
        {"red", black},
        {" #FF8800 ", rgb(0xff, 0x88, 0)},
        {"", black},
    };
    // Each case's text doubles as its failure label.
    for (const auto& c : cases)
        expectNear(SkinResolver::parseNSColor(c.text), c.expected, c.text);
}

// parseColor, used for interface colours, strips every leading # and keeps only the low 24 bits of
// hex. The 0x11 byte of #11223344 is discarded and the result is opaque, whereas rgba() text keeps
// its alpha.
TEST(SkinResolver, InterfaceColoursReadOnlyTwentyFourBits) {
    expectNear(SkinResolver::parseColor("#11223344"), rgb(0x22, 0x33, 0x44), "eight digits");
    expectNear(SkinResolver::parseColor("##7c4dff"), rgb(0x7c, 0x4d, 0xff), "hashes removed");
    expectNear(SkinResolver::parseColor("rgba(255, 0, 0, 0.5)"), rgb(255, 0, 0, 0.5), "rgba");
}

// Both built-in variants share session colours, a 16-entry ANSI palette, the normal blend mode and
// the selection colour. Neither carries a font, chrome or skin folder, and each uses amber as its
// warning colour.
TEST(SkinResolver, BuiltinDefaultVariants) {
    const auto dark = ResolvedSkin::builtinDefault(true);
    const auto light = ResolvedSkin::builtinDefault(false);
    EXPECT_EQ(dark.id, "default-dark");
    EXPECT_EQ(dark.name, "Default Dark");
    EXPECT_EQ(light.id, "default-light");
    EXPECT_EQ(light.name, "Default Light");
    for (const auto* s : {&dark, &light}) {
        EXPECT_EQ(s->warning, s->amber);
        EXPECT_EQ(s->sessionColors, ResolvedSkin::defaultSessionColors());
        EXPECT_FALSE(s->terminalFontName || s->chrome || s->skinDirectory);
        ASSERT_TRUE(s->termAnsi);
        EXPECT_EQ(s->termAnsi->size(), 16u);
        EXPECT_EQ(s->backgroundBlendMode, "normal");
        expectNear(s->termSelection, rgb(124, 77, 255, 0.3), "selection");
    }
    ASSERT_EQ(dark.sessionColors.size(), 10u);
    expectNear(dark.sessionColors[9], rgb(0xff, 0xd5, 0x4f), "last session colour");
    expectNear(dark.bg1, rgb(0x12, 0x12, 0x1c), "dark bg1");
    expectNear(light.bg1, rgb(0xf5, 0xf5, 0xf7), "light bg1");
    // Exact equality holds here because 1, 0, 0.9 and 0.85 are given directly rather than divided
    // by 255.
    EXPECT_EQ(dark.text0, (RGBA{1, 1, 1, 0.9}));
    EXPECT_EQ(light.text0, (RGBA{0, 0, 0, 0.85}));
    EXPECT_EQ(light.borderDefault, (RGBA{0, 0, 0, 0.1}));
    expectNear(light.termBg, rgb(252, 252, 254), "light terminal");
}

// With no definition, the folder argument has no effect and the whole result equals the light
// built-in.
TEST(SkinResolver, AbsentSkinIsTheBuiltinThemeEvenWithAFolder) {
    EXPECT_EQ(SkinResolver::resolve(std::nullopt, false, "/tmp"),
              ResolvedSkin::builtinDefault(false));
}

// In dual mode the dark resolve reads the dark palette first, then the flat entries, then the
// built-in dark defaults. With no light palette, the light resolve uses the flat entries. So dark
// bg0 is #0a0a0a, dark bg1 is #010101 and light bg0 is #020202.
TEST(SkinResolver, PalettesOfSingleAndDualSkins) {
    SkinColors colors;
    colors.mode = "dual";
    colors.flat[InterfaceColor::bg1] = "#010101";
    colors.flat[InterfaceColor::bg0] = "#020202";
    colors.dark = SkinColorPalette{};
    (*colors.dark)[InterfaceColor::bg0] = "#0a0a0a";
    auto skin = skinNamed("dual");
    skin.colors = colors;

    const auto dark = SkinResolver::resolve(skin, true, std::nullopt);
    expectNear(dark.bg0, rgb(10, 10, 10), "dark palette entry");
    expectNear(dark.bg1, rgb(1, 1, 1), "flat entry behind dark palette");
    EXPECT_EQ(dark.text0, ResolvedSkin::builtinDefault(true).text0);
    const auto light = SkinResolver::resolve(skin, false, std::nullopt);
    expectNear(light.bg0, rgb(2, 2, 2), "no light palette: flat");
    EXPECT_EQ(light.text0, ResolvedSkin::builtinDefault(false).text0);
    EXPECT_EQ(light.id, "dual");
    EXPECT_EQ(light.name, "Named dual");

    // The mode is compared case-sensitively: "Dual" is not dual, so the dark palette is skipped
    // and dark bg0 falls to the flat #020202.
    skin.colors->mode = "Dual";
    expectNear(SkinResolver::resolve(skin, true, std::nullopt).bg0, rgb(2, 2, 2), "capital D");
}

// Fills every optional section at once, then empties most of them, to see each one carried through
// and each default come back.
TEST(SkinResolver, TerminalTypographySessionColoursEffectsAndAssets) {
    auto skin = skinNamed("full");
    skin.terminal = SkinTerminalColors{.background = "#102030",
                                       .cursorText = "#ffffff80",
                                       .ansi = std::vector<std::string>(16, "#ff000080")};
    skin.typography = SkinTypography{.terminalFont = "Hack", .terminalFontSize = 13};
    std::vector<std::string> sixty;
    // Sixty alternating entries, more than the 50 the resolver keeps.
    for (int i = 0; i < 60; ++i)
        sixty.push_back(i % 2 ? "#000001" : "#000002");
    skin.sessionColors = sixty;
    skin.effects = SkinEffects{.scanlines = true, .glowColor = "#11223344"};
    skin.assets = SkinAssets{.backgroundImage = "img/bg.png", .soundOnBell = "../bell.wav"};

    // Terminal colours keep an eight-digit hex alpha, so #ffffff80 gives alpha 0x80/255, unlike
    // parseColor; the glow colour #11223344 likewise keeps 0x44. Scanlines with no opacity give
    // 0.06, and a background image with no opacity gives 0.08 and the overlay blend. The
    // ../bell.wav sound fails path vetting, and the unset cursor colour comes from the dark
    // built-in.
    const auto r = SkinResolver::resolve(skin, true, std::nullopt);
    expectNear(r.termBg, rgb(0x10, 0x20, 0x30), "background");
    ASSERT_TRUE(r.termCursorText);
    EXPECT_NEAR(r.termCursorText->alpha, 0x80 / 255.0, 1e-9);
    ASSERT_TRUE(r.termAnsi);
    EXPECT_EQ(r.termAnsi->size(), 16u);
    EXPECT_EQ(r.terminalFontName, "Hack");
    EXPECT_EQ(r.terminalFontSize, 13.0);
    EXPECT_EQ(r.sessionColors.size(), 50u);
    EXPECT_TRUE(r.scanlines);
    EXPECT_DOUBLE_EQ(r.scanlineOpacity, 0.06);
    ASSERT_TRUE(r.glowColor);
    EXPECT_NEAR(r.glowColor->alpha, 0x44 / 255.0, 1e-9);
    EXPECT_EQ(r.backgroundImagePath, "img/bg.png");
    EXPECT_FALSE(r.soundOnBellPath);
    EXPECT_DOUBLE_EQ(r.backgroundOpacity, 0.08);
    EXPECT_EQ(r.backgroundBlendMode, "overlay");
    EXPECT_EQ(r.termCursor, ResolvedSkin::builtinDefault(true).termCursor);

    // Fifteen ANSI entries leave the result with no palette. An empty session list brings back the
    // defaults, and with no effects or assets the scanline opacity is 0 and the blending normal.
    skin.terminal->ansi->pop_back();
    skin.sessionColors = std::vector<std::string>{};
    skin.effects.reset();
    skin.assets.reset();
    const auto r2 = SkinResolver::resolve(skin, true, std::nullopt);
    EXPECT_FALSE(r2.termAnsi);
    EXPECT_EQ(r2.sessionColors, ResolvedSkin::defaultSessionColors());
    EXPECT_DOUBLE_EQ(r2.scanlineOpacity, 0);
    EXPECT_EQ(r2.backgroundBlendMode, "normal");
}

// Font sizes of 0, -3 and 10000 are dropped, leaving the size unset, rather than clamped, while
// 13.5 survives. Opacities clamp into 0-1 and the glow radius is floored at 0.
TEST(SkinResolver, UnboundedNumbersAreClampedOrDropped) {
    struct Case {
        double fontSize;
        std::optional<double> expected;
    } fonts[] = {{0, std::nullopt}, {10000, std::nullopt}, {-3, std::nullopt}, {13.5, 13.5}};
    for (const auto& c : fonts) {
        auto skin = skinNamed("sizes");
        skin.typography.emplace().terminalFontSize = c.fontSize;
        EXPECT_EQ(SkinResolver::resolve(skin, true, std::nullopt).terminalFontSize, c.expected)
            << c.fontSize;
    }
    auto skin = skinNamed("opacity");
    skin.effects = SkinEffects{.scanlineOpacity = 7, .glowRadius = -4};
    skin.assets = SkinAssets{.backgroundOpacity = -1};
    const auto r = SkinResolver::resolve(skin, true, std::nullopt);
    EXPECT_DOUBLE_EQ(r.scanlineOpacity, 1);
    EXPECT_DOUBLE_EQ(r.glowRadius, 0);
    EXPECT_DOUBLE_EQ(r.backgroundOpacity, 0);
}

// Only relative paths inside the skin folder pass. Absent, empty, absolute and ~ paths are
// refused, and so is any path containing .., even as part of a name like a..b.png.
TEST(SkinResolver, AssetPathsAreVetted) {
    struct Case {
        std::optional<std::string> path;
        bool accepted;
    } cases[] = {
        {std::nullopt, false}, {"", false},           {"/etc/passwd", false},
        {"~/x.png", false},    {"a/../b.png", false}, {"..", false},
        {"a..b.png", false},   {"img/bg.png", true},  {"bg.png", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SkinResolver::validateAssetPath(c.path).has_value(), c.accepted)
            << c.path.value_or("(absent)");
}

// Each test gets its own temporary directory with the skin folder one level down, so a sibling
// outside it can be created. TearDown removes the whole parent.
class ChromeLoading : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = test::makeTempDir("vantorel-chrome") + "/skin";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { test::removeTree(std::filesystem::path(folder).parent_path()); }

    // Loads a single asset without an ImageCache; insets default to absent.
    std::optional<ResolvedChromeAsset> load(const std::string& image,
                                            std::optional<std::vector<double>> insets = {}) {
        return SkinResolver::loadChromeAsset(SkinChromeAsset{.image = image, .capInsets = insets},
                                             folder);
    }
    std::string folder;
};

// A 4 by 3 fill decodes to 4 x 3 x 4 = 48 bytes of RGBA. With no settings the asset has zero
// insets, no corner radius, and neither height nor tiling.
TEST_F(ChromeLoading, LoadsDecodedPixelsAndSettlesDefaults) {
    test::writePng(folder + "/img/panel.png", 4, 3, 0x336699ff);
    const auto asset = load("img/panel.png");
    ASSERT_TRUE(asset);
    ASSERT_TRUE(asset->image);
    EXPECT_EQ(asset->image->width, 4);
    EXPECT_EQ(asset->image->height, 3);
    ASSERT_EQ(asset->image->rgba.size(), 4u * 3 * 4);
    EXPECT_EQ(asset->image->rgba[0], 0x33);
    EXPECT_EQ(asset->image->rgba[1], 0x66);
    EXPECT_EQ(asset->image->rgba[2], 0x99);
    EXPECT_EQ(asset->image->rgba[3], 0xff);
    EXPECT_EQ(asset->capInsets, EdgeInsets{});
    EXPECT_EQ(asset->cornerRadius, 0);
    EXPECT_FALSE(asset->height);
    EXPECT_FALSE(asset->tiling);
}

// Half-transparent red stays ff 00 00 80. A premultiplied result would have halved red to 0x80, so
// this pins straight alpha.
TEST_F(ChromeLoading, TranslucentPixelsComeOutStraight) {
    test::writePng(folder + "/half.png", 1, 1, 0xff000080);
    const auto asset = load("half.png");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->image->rgba, (std::vector<uint8_t>{0xff, 0, 0, 0x80}));
}

// On a 20 by 10 image the cases read as top, left, bottom, right. Exactly four numbers are needed
// and negatives become 0. Each first edge is capped at the image side, and its opposite edge at
// what remains. So {8, 15, 8, 15} gives bottom 10 - 8 = 2 and right 20 - 15 = 5, and {1e9, 1e9, 1,
// 1} gives {10, 20, 0, 0}.
TEST_F(ChromeLoading, CapInsetsNeedFourNumbersAndStayInsideTheImage) {
    test::writePng(folder + "/p.png", 20, 10);
    struct Case {
        std::optional<std::vector<double>> insets;
        EdgeInsets expected;
    } cases[] = {
        {std::vector<double>{1, 2, 3}, {}},
        {std::vector<double>{1, 2, 3, 4}, {1, 2, 3, 4}},
        {std::vector<double>{-5, 2, 3, 4}, {0, 2, 3, 4}},
        {std::vector<double>{8, 15, 8, 15}, {8, 15, 2, 5}},
        {std::vector<double>{1e9, 1e9, 1, 1}, {10, 20, 0, 0}},
        {std::vector<double>{1, 2, 3, 4, 5}, {}},
    };
    for (const auto& c : cases) {
        const auto asset = load("p.png", c.insets);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->capInsets, c.expected) << ::testing::PrintToString(*c.insets);
    }
}

// Sets one loadable file beside each kind the loader turns away. These are sides over 4096 pixels,
// text, an oversized header, a file over kMaxChromeImageBytes, a symlinked file and a FIFO. They
// also include a missing name, paths leaving the folder through a symlinked directory or .., and
// an empty name.
TEST_F(ChromeLoading, RefusesUnusableFiles) {
    test::writePng(folder + "/ok.png", 2, 2);
    test::writePng(folder + "/wide.png", 4097, 1);
    test::writePng(folder + "/tall.png", 1, 4097);
    test::writeFile(folder + "/text.png", "not an image at all, just text");
    // A header that claims 100000 by 100000 pixels is refused before decoding.
    std::string bomb = test::readFile(folder + "/ok.png");
    // In a PNG, bytes 16 to 19 and 20 to 23 hold the big-endian IHDR width and height.
    bomb[16] = 0, bomb[17] = 0x01, bomb[18] = static_cast<char>(0x86),
    bomb[19] = static_cast<char>(0xa0);
    bomb[20] = 0, bomb[21] = 0x01, bomb[22] = static_cast<char>(0x86),
    bomb[23] = static_cast<char>(0xa0);
    test::writeFile(folder + "/bomb.png", bomb);
    // A sparse file just above the size limit.
    test::writeFile(folder + "/big.png", "");
    // truncate grows the empty file to one byte past kMaxChromeImageBytes without writing its
    // contents.
    ASSERT_EQ(truncate((folder + "/big.png").c_str(), SkinResolver::kMaxChromeImageBytes + 1), 0);
    ASSERT_EQ(symlink((folder + "/ok.png").c_str(), (folder + "/link.png").c_str()), 0);
    // A blocking open of a FIFO for reading waits for a writer, so this case returns only if the
    // loader does not open it that way.
    ASSERT_EQ(mkfifo((folder + "/fifo.png").c_str(), 0600), 0);
    const std::string outside = std::filesystem::path(folder).parent_path().string() + "/outside";
    test::writePng(outside + "/o.png", 2, 2);
    // The link lets linked-dir/o.png name a file outside the skin folder without any .. in the
    // path.
    ASSERT_EQ(symlink(outside.c_str(), (folder + "/linked-dir").c_str()), 0);

    EXPECT_TRUE(load("ok.png"));
    for (const char* refused :
         {"wide.png", "tall.png", "text.png", "bomb.png", "big.png", "link.png", "fifo.png",
          "missing.png", "linked-dir/o.png", "../outside/o.png", ""})
        EXPECT_FALSE(load(refused)) << refused;
}

// 4096 is the largest side accepted, one below the refused 4097.
TEST_F(ChromeLoading, MaximumDimensionLoads) {
    test::writePng(folder + "/wide.png", 4096, 1);
    test::writePng(folder + "/tall.png", 1, 4096);
    EXPECT_TRUE(load("wide.png"));
    EXPECT_TRUE(load("tall.png"));
}

// A chrome set whose slots all fail resolves to nothing rather than to an empty set. Once one slot
// loads, the failed slots stay empty and a negative height becomes 0. resolve finds chrome only
// when given the skin folder.
TEST_F(ChromeLoading, ChromeExistsOnlyWhenASlotLoads) {
    SkinChrome chrome;
    chrome[ChromeSlot::panel] = SkinChromeAsset{.image = "missing.png"};
    chrome[ChromeSlot::tab] = SkinChromeAsset{.image = "/abs.png"};
    EXPECT_FALSE(SkinResolver::resolveChrome(chrome.slots, folder));

    test::writePng(folder + "/d.png", 6, 1);
    chrome[ChromeSlot::divider] = SkinChromeAsset{.image = "d.png", .height = -2};
    const auto resolved = SkinResolver::resolveChrome(chrome.slots, folder);
    ASSERT_TRUE(resolved);
    EXPECT_FALSE((*resolved)[ChromeSlot::panel]);
    ASSERT_TRUE((*resolved)[ChromeSlot::divider]);
    EXPECT_EQ((*resolved)[ChromeSlot::divider]->height, 0.0);

    auto skin = skinNamed("chromed");
    skin.chrome = chrome;
    EXPECT_TRUE(SkinResolver::resolve(skin, true, folder).chrome);
    EXPECT_FALSE(SkinResolver::resolve(skin, true, std::nullopt).chrome) << "no folder, no chrome";
}

TEST_F(ChromeLoading, DecodesOtherImageFormatsThroughTheHeaderFirst) {
    // A BMP, written by the same library the resolver reads with.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 5, 2);
    // The pixbuf has no alpha channel, so the loader is expected to report its pixels as opaque.
    gdk_pixbuf_fill(pixbuf, 0x336699ff);
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, (folder + "/panel.bmp").c_str(), "bmp", nullptr, nullptr));
    g_object_unref(pixbuf);
    const std::string bmp = test::readFile(folder + "/panel.bmp");

    const auto asset = load("panel.bmp");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->image->width, 5);
    EXPECT_EQ(asset->image->height, 2);
    EXPECT_EQ(std::vector<uint8_t>(asset->image->rgba.begin(), asset->image->rgba.begin() + 4),
              (std::vector<uint8_t>{0x33, 0x66, 0x99, 0xff}));

    // Its header claiming more than the limit: refused without decoding.
    std::string wide = bmp;
    // BMP stores the width at offset 18 as a little-endian 32-bit value.
    wide[18] = 0x01, wide[19] = 0x10; // width 4097, little-endian
    test::writeFile(folder + "/wide.bmp", wide);
    // Calling decode directly exposes its error text. With UINT64_MAX as the last argument, only
    // the 4096 bound can refuse.
    const auto refused = ChromeImage::decode(wide, 4096, UINT64_MAX);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "image of 4097 by 2 pixels exceeds the limits");
    EXPECT_FALSE(load("wide.bmp"));
    const auto garbage = ChromeImage::decode("not an image", 4096, UINT64_MAX);
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error(), "not an image");
}

// An ImageCache with a 100-pixel budget. ./a.png reaches the same cached image as a.png, and each
// slot keeps its own insets on the shared pixels. b.png's further 64 pixels would bring the total
// to 128, so it is refused.
TEST_F(ChromeLoading, EachFileIsDecodedOnceAndTheSkinHasAPixelBudget) {
    test::writePng(folder + "/a.png", 8, 8);
    test::writePng(folder + "/b.png", 8, 8);
    SkinResolver::ImageCache cache(100);
    const auto first =
        SkinResolver::loadChromeAsset(SkinChromeAsset{.image = "a.png"}, folder, &cache);
    const auto again = SkinResolver::loadChromeAsset(
        SkinChromeAsset{.image = "./a.png", .capInsets = std::vector<double>{1, 1, 1, 1}}, folder,
        &cache);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(first->image, again->image) << "one decoded image shared by both slots";
    EXPECT_EQ(again->capInsets, (EdgeInsets{1, 1, 1, 1})) << "each slot keeps its own settings";
    EXPECT_FALSE(SkinResolver::loadChromeAsset(SkinChromeAsset{.image = "b.png"}, folder, &cache))
        << "64 + 64 pixels exceed a budget of 100";
}

// Every slot but badge names the same file; sharing is shown by each slot's image handle matching
// panel's. other.png, a second decode, is what the budget turns away.
TEST_F(ChromeLoading, OneLargeImageNamedByEverySlotIsDecodedOnce) {
    const auto side = static_cast<int>(SkinResolver::kMaxChromeImagePixels);
    test::writePng(folder + "/bomb.png", side, side);
    test::writePng(folder + "/other.png", side, 1);
    SkinChrome chrome;
    for (auto& slot : chrome.slots)
        slot = SkinChromeAsset{.image = "bomb.png"};
    chrome[ChromeSlot::badge] = SkinChromeAsset{.image = "other.png"};
    const auto resolved = SkinResolver::resolveChrome(chrome.slots, folder);
    ASSERT_TRUE(resolved);
    const auto& panel = (*resolved)[ChromeSlot::panel];
    ASSERT_TRUE(panel);
    for (size_t i = 0; i + 1 < kChromeSlotCount; ++i) {
        ASSERT_TRUE(resolved->slots[i]) << kChromeSlotNames[i];
        EXPECT_EQ(resolved->slots[i]->image, panel->image) << kChromeSlotNames[i];
    }
    EXPECT_FALSE((*resolved)[ChromeSlot::badge])
        << "a second image no longer fits the skin's budget";
}

// Base chrome slots on a dual skin belong to the dark palette, so light mode gets none, while a
// single skin uses them in both modes. Once light slots exist, light mode uses only those and dark
// mode only the base ones in either colour mode; panel and tab show which set applied.
TEST(SkinResolverChrome, ChromeIsDrawnOnlyInTheModeItWasMadeFor) {
    test::TempHome home;
    const std::string folder = test::makeTempDir("vantorel-modes") + "/skin";
    test::writePng(folder + "/dark.png", 4, 4, 0x101010ff);
    test::writePng(folder + "/light.png", 4, 4, 0xf0f0f0ff);
    auto skin = skinNamed("modes");
    skin.chrome = SkinChrome{};
    skin.chrome->slots[static_cast<size_t>(ChromeSlot::panel)] =
        SkinChromeAsset{.image = "dark.png"};

    const auto withChrome = [&](bool dark) {
        return SkinResolver::resolve(skin, dark, folder).chrome.has_value();
    };
    skin.colors = SkinColors{.mode = "dual"};
    EXPECT_TRUE(withChrome(true));
    EXPECT_FALSE(withChrome(false)) << "a two-palette skin's chrome is its dark palette's";

    skin.colors = SkinColors{.mode = "single"};
    EXPECT_TRUE(withChrome(true));
    EXPECT_TRUE(withChrome(false)) << "a single palette serves both modes, and so does its chrome";

    ChromeSlots light;
    light[static_cast<size_t>(ChromeSlot::tab)] = SkinChromeAsset{.image = "light.png"};
    skin.chrome->light = light;
    for (const char* mode : {"dual", "single"}) {
        skin.colors = SkinColors{.mode = mode};
        const auto lightSkin = SkinResolver::resolve(skin, false, folder);
        ASSERT_TRUE(lightSkin.chrome) << mode;
        EXPECT_FALSE((*lightSkin.chrome)[ChromeSlot::panel]) << mode;
        ASSERT_TRUE((*lightSkin.chrome)[ChromeSlot::tab]) << mode;
        EXPECT_EQ((*lightSkin.chrome)[ChromeSlot::tab]->image->rgba[0], 0xf0) << mode;
        const auto darkSkin = SkinResolver::resolve(skin, true, folder);
        ASSERT_TRUE(darkSkin.chrome) << mode;
        EXPECT_TRUE((*darkSkin.chrome)[ChromeSlot::panel]) << mode;
        EXPECT_FALSE((*darkSkin.chrome)[ChromeSlot::tab]) << mode;
    }
    test::removeTree(std::filesystem::path(folder).parent_path());
}

// Setting only a foreground keeps the built-in light ANSI palette. Once the skin sets its own
// background without ANSI entries, no palette is set at all.
TEST(SkinResolverChrome, BuiltInPaletteStaysOnlyWithTheBuiltInTerminalBackground) {
    auto skin = skinNamed("terminal");
    skin.terminal = SkinTerminalColors{.foreground = "#ffffff"};
    EXPECT_EQ(SkinResolver::resolve(skin, false, std::nullopt).termAnsi,
              ResolvedSkin::defaultAnsiPalette(false));
    skin.terminal->background = "#202020";
    EXPECT_FALSE(SkinResolver::resolve(skin, false, std::nullopt).termAnsi)
        << "a background of the skin's own without a palette keeps the terminal's";
}

// A chrome file is decoded once while any resolved skin holds its pixels,
// counted by pixelsToDecode until then, and decoded afresh once replaced.
TEST(SkinResolver, ChromeFilesDecodeOnceWhileHeldAndAgainWhenReplaced) {
    const std::string folder = test::makeTempDir("vantorel-chrome-cache");
    test::writePng(folder + "/p.png", 64, 32);
    SkinDefinition skin = skinNamed("cached");
    skin.colors = SkinColors{.mode = "dual"};
    skin.chrome = SkinChrome{};
    skin.chrome->slots[static_cast<size_t>(ChromeSlot::panel)] = SkinChromeAsset{.image = "p.png"};
    const auto imageOf = [](const ResolvedSkin& r) {
        return (*r.chrome)[ChromeSlot::panel]->image;
    };

    // pixelsToDecode counts pixels resolve would still have to decode. That is 64 x 32 = 2048
    // before any resolve, 0 in light mode for a dual skin, and 0 once first holds the decoded
    // image.
    EXPECT_EQ(SkinResolver::pixelsToDecode(skin, true, folder), 64u * 32u);
    EXPECT_EQ(SkinResolver::pixelsToDecode(skin, false, folder), 0u)
        << "a two-palette skin draws no chrome in light mode";
    auto first = SkinResolver::resolve(skin, true, folder);
    EXPECT_EQ(SkinResolver::pixelsToDecode(skin, true, folder), 0u);
    EXPECT_EQ(imageOf(SkinResolver::resolve(skin, true, folder)), imageOf(first));

    // Another writer replaces the file with a new one of another size.
    test::writePng(folder + "/p.png.new", 16, 16);
    // rename puts a new file under the same name, and the resolver treats it as changed. Now 16 x
    // 16 = 256 pixels are pending, while first keeps its 64-wide image.
    ASSERT_EQ(::rename((folder + "/p.png.new").c_str(), (folder + "/p.png").c_str()), 0);
    EXPECT_EQ(SkinResolver::pixelsToDecode(skin, true, folder), 16u * 16u);
    const auto second = SkinResolver::resolve(skin, true, folder);
    EXPECT_EQ(imageOf(second)->width, 16);
    EXPECT_EQ(imageOf(first)->width, 64) << "the skin in use keeps its pixels";

    // Releasing first drops the old pixels, and resolving again reuses second's image instead of
    // decoding once more.
    first = {};
    const auto third = SkinResolver::resolve(skin, true, folder);
    EXPECT_EQ(imageOf(third), imageOf(second));
    test::removeTree(folder);
}
