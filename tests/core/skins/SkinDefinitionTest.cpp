/*
 * Tests SkinDefinition's JSON decoding and its validity rules. decodeEdited starts from the
 * fixture's minimal skin and applies one edit per case. Each case therefore differs from a
 * known-good file by a single change. Decoding rejects wrong types and missing required keys, but
 * accepts unknown keys and null optional values. isValid is then checked on definitions built in
 * code, with no JSON involved.
 */
#include "core/skins/SkinDefinition.h"
#include "support/SkinFixtures.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace vantorel;
using nlohmann::json;

namespace {

// decode takes text, so the edited JSON is dumped back to a string first.
Result<SkinDefinition> decodeEdited(const std::function<void(json&)>& edit) {
    json j = test::minimalSkin("my-skin", "Mine");
    edit(j);
    return SkinDefinition::decode(j.dump());
}

} // namespace

// Each row gives one edit and whether decoding must still succeed. A null required id fails, while
// a null optional author passes. No value is coerced: 1 and "true" both fail for scanlines, and a
// number in tags fails. A chrome slot needs an image key, although an empty image string is
// accepted. An unknown top-level key is ignored.
TEST(SkinDefinition, DecodingIsStrictAboutTypesAndRequiredKeys) {
    struct Case {
        const char* name;
        std::function<void(json&)> edit;
        bool decodes;
    } cases[] = {
        {"minimal", [](json&) {}, true},
        {"missing version", [](json& j) { j.erase("version"); }, false},
        {"null id", [](json& j) { j["id"] = nullptr; }, false},
        {"null optional", [](json& j) { j["author"] = nullptr; }, true},
        {"number for string", [](json& j) { j["author"] = 3; }, false},
        {"unlisted key",
         [](json& j) {
             j["futureSection"] = {{"x", 1}};
         },
         true},
        {"scanlines as 1",
         [](json& j) {
             j["effects"] = {{"scanlines", 1}};
         },
         false},
        {"scanlines as \"true\"",
         [](json& j) {
             j["effects"] = {{"scanlines", "true"}};
         },
         false},
        {"tags with a number",
         [](json& j) {
             j["tags"] = {"a", 2};
         },
         false},
        {"tags with null",
         [](json& j) {
             j["tags"] = {"a", nullptr};
         },
         false},
        {"chrome slot without image",
         [](json& j) {
             // capInsets alone does not make a slot; without an image key the whole file fails.
             j["chrome"] = {{"panel", {{"capInsets", {1, 2, 3, 4}}}}};
         },
         false},
        {"chrome slot with empty image",
         [](json& j) {
             j["chrome"] = {{"panel", {{"image", ""}}}};
         },
         true},
        {"capInsets with a string",
         [](json& j) {
             j["chrome"] = {{"tab", {{"image", "t.png"}, {"capInsets", {1, "2"}}}}};
         },
         false},
        {"colors not an object", [](json& j) { j["colors"] = "dark"; }, false},
        {"dark palette colour as number",
         [](json& j) {
             j["colors"] = {{"dark", {{"bg0", 0}}}};
         },
         false},
        {"font size as string",
         [](json& j) {
             j["typography"] = {{"terminalFontSize", "13"}};
         },
         false},
        {"glowRadius as bool",
         [](json& j) {
             j["effects"] = {{"glowRadius", true}};
         },
         false},
    };
    // ok() is compared with the expected flag, so rows that must fail are checked as strictly as
    // rows that must pass.
    for (const auto& c : cases)
        EXPECT_EQ(decodeEdited(c.edit).ok(), c.decodes) << c.name;

    // Empty text, text that is not JSON, a top-level array, a bare string and an object missing
    // its closing brace must all fail.
    for (const char* text : {"", "not json", "[1,2]", "\"skin\"", "{\"id\": \"ab\""})
        EXPECT_FALSE(SkinDefinition::decode(text).ok()) << text;
}

// One file fills every section, and each assertion reads it back from the matching optional
// record. colors mixes a flat bg0 with a dark palette; the light palette is not given and stays
// empty.
TEST(SkinDefinition, DecodesEverySectionIntoItsRecord) {
    const auto skin = decodeEdited([](json& j) {
        j["colors"] = {{"mode", "dual"}, {"bg0", "#111111"}, {"dark", {{"text3", "#222222"}}}};
        j["terminal"] = {{"cursor", "#abcdef"}};
        j["typography"] = {{"terminalFont", "Hack"}, {"terminalFontSize", 13}};
        j["assets"] = {{"soundOnBell", "bell.wav"}};
        j["effects"] = {{"scanlines", true}};
        j["chrome"] = {{"divider", {{"image", "d.png"}, {"height", 6}, {"tiling", true}}}};
        j["sessionColors"] = json::array({"#010203"});
    });
    ASSERT_TRUE(skin.ok()) << skin.error();
    EXPECT_EQ(skin->colors->mode, "dual");
    EXPECT_EQ(skin->colors->flat[InterfaceColor::bg0], "#111111");
    EXPECT_EQ((*skin->colors->dark)[InterfaceColor::text3], "#222222");
    EXPECT_FALSE(skin->colors->light);
    EXPECT_EQ(skin->terminal->cursor, "#abcdef");
    EXPECT_EQ(skin->typography->terminalFontSize, 13.0);
    EXPECT_EQ(skin->assets->soundOnBell, "bell.wav");
    EXPECT_EQ(skin->effects->scanlines, true);
    // chrome is indexed by ChromeSlot. A slot the file does not name, such as panel here, is
    // empty.
    const auto& divider = (*skin->chrome)[ChromeSlot::divider];
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->image, "d.png");
    EXPECT_EQ(divider->height, 6.0);
    EXPECT_EQ(divider->tiling, true);
    EXPECT_FALSE((*skin->chrome)[ChromeSlot::panel]);
    EXPECT_EQ(skin->sessionColors->size(), 1u);
}

// The panel slot is always present and each case changes only chrome.light. A well-formed light
// map is kept. A string, a slot without an image, an image of the wrong type or a null each leave
// light empty, yet the skin still decodes. In the main chrome, a slot without an image fails the
// whole file instead.
TEST(SkinDefinition, LightChromeIsOptionalAndNeverBreaksAFile) {
    struct Case {
        json light;
        bool decoded;
    } cases[] = {
        {json{{"tab", {{"image", "t.png"}}}}, true},
        {json("chrome/light.png"), false},
        {json{{"tab", {{"capInsets", {1, 2, 3, 4}}}}}, false}, // a slot without image
        {json{{"tab", {{"image", 3}}}}, false},
        {json(nullptr), false},
    };
    for (const auto& c : cases) {
        const auto skin = decodeEdited([&](json& j) {
            j["chrome"] = {{"panel", {{"image", "p.png"}}}, {"light", c.light}};
        });
        ASSERT_TRUE(skin.ok()) << c.light.dump() << ": " << skin.error();
        EXPECT_TRUE((*skin->chrome)[ChromeSlot::panel]) << c.light.dump();
        EXPECT_EQ(skin->chrome->light.has_value(), c.decoded) << c.light.dump();
        if (c.decoded) {
            EXPECT_EQ((*skin->chrome->light)[static_cast<size_t>(ChromeSlot::tab)]->image, "t.png");
        }
    }
}

// An id of one character fails and two pass. Lowercase letters, digits and hyphens are allowed,
// and hyphens may repeat inside but may not start or end the id. Per the rows, the non-ASCII cases
// pass only in precomposed form, and bytes that are not UTF-8 fail.
TEST(SkinDefinition, ValidityOfIds) {
    struct Case {
        const char* id;
        bool valid;
    } cases[] = {
        {"ab", true},
        {"a--b", true},
        {"42", true},
        {"\xC3\xA9-1", true},       // precomposed é
        {"\xD9\xA4\xD9\xA5", true}, // Arabic-Indic digits
        {"e\xCC\x81-1", false},     // e + combining acute
        {"a", false},
        {"", false},
        {"-ab", false},
        {"ab-", false},
        {"My-Skin", false},
        {"my_skin", false},
        {"my.skin", false},
        {"my skin", false},
        {"a/b", false},
        {"\xFF\xFE", false}, // not UTF-8
    };
    for (const auto& c : cases) {
        // Only the required fields are set, so the id alone decides validity.
        SkinDefinition skin{.id = c.id, .name = "N", .version = "1"};
        EXPECT_EQ(skin.isValid(), c.valid) << c.id;
    }
}

// Name and version must be non-empty, though a single blank counts as a name. A terminal palette,
// when given, needs exactly 16 ansi entries: 15 and 17 both fail. A terminal section without ansi
// passes.
TEST(SkinDefinition, ValidityOfNameVersionAndPalette) {
    // Builds an otherwise valid definition, adding an ansi list of that many "#000000" entries
    // only when a count is given.
    auto skin = [](std::string name, std::string version, std::optional<size_t> ansi) {
        SkinDefinition s{.id = "ok", .name = std::move(name), .version = std::move(version)};
        if (ansi)
            s.terminal = SkinTerminalColors{.ansi = std::vector<std::string>(*ansi, "#000000")};
        return s;
    };
    EXPECT_TRUE(skin(" ", "1", std::nullopt).isValid());
    EXPECT_FALSE(skin("", "1", std::nullopt).isValid());
    EXPECT_FALSE(skin("N", "", std::nullopt).isValid());
    EXPECT_TRUE(skin("N", "1", 16).isValid());
    EXPECT_FALSE(skin("N", "1", 15).isValid());
    EXPECT_FALSE(skin("N", "1", 17).isValid());
    SkinDefinition noAnsi = skin("N", "1", std::nullopt);
    noAnsi.terminal = SkinTerminalColors{.cursor = "#fff"};
    EXPECT_TRUE(noAnsi.isValid());
}
