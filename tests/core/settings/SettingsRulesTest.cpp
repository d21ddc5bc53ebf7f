// The settings controls' rules without a display: typed entries, masking,
// presets, the flow layout, colour text and the slider read-out.
#include "core/settings/ClaudeSettingsChoices.h"
#include "core/settings/ColorPaletteRules.h"
#include "core/settings/FlowLayoutMath.h"
#include "core/settings/ListEditorRules.h"
#include "core/settings/PermissionListRules.h"
#include "core/settings/SettingsText.h"
#include "core/settings/SliderReadout.h"

#include <gtest/gtest.h>

#include <set>

using namespace vantorel;
using Strings = std::vector<std::string>;

// The cases show that adding trims spaces and tabs but not line breaks and compares
// case-sensitively after trimming. It returns nullopt, not the unchanged list, when the trimmed
// text is empty or already listed.
TEST(PermissionListRules, AddTrimsBlanksAndRefusesDuplicates) {
    struct Case {
        Strings list;
        std::string typed;
        std::optional<Strings> expected;
    };
    const Case cases[] = {
        {{"Read"}, "  Read  ", std::nullopt},
        {{"Read"}, "read", Strings{"Read", "read"}},
        {{"Read"}, "\tBash(*) ", Strings{"Read", "Bash(*)"}},
        {{}, "   ", std::nullopt},
        {{}, "", std::nullopt},
        {{}, "Edit\n", Strings{"Edit\n"}}, // line breaks are not blanks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // SCOPED_TRACE tags each failure with the typed text, because several cases share the same
        // list and expected value.
        EXPECT_EQ(PermissionListRules::adding(c.list, c.typed), c.expected);
    }
    // addEnabled judges the raw text: "   " enables adding even though adding it is then refused,
    // and only the empty string disables it.
    EXPECT_TRUE(PermissionListRules::addEnabled("   "));
    EXPECT_FALSE(PermissionListRules::addEnabled(""));
    // quickAdd returns the offered entries not yet in the list, in their offered order: {"Read",
    // "Edit"} against {"Read"} leaves {"Edit"}, and an empty list gets everything offered.
    EXPECT_EQ(PermissionListRules::quickAdd({"Read", "Edit"}, {"Read"}), Strings{"Edit"});
    EXPECT_EQ(PermissionListRules::quickAdd({"Read", "Edit"}, {}), (Strings{"Read", "Edit"}));
    EXPECT_TRUE(PermissionListRules::quickAdd({"Read"}, {"Read"}).empty());
}

TEST(ListEditorRules, ItemsArePlainAppendsAfterTrimming) {
    // Unlike permission entries, items are trimmed of line breaks too ("/tmp/a\n" becomes
    // "/tmp/a"), and a duplicate is appended rather than refused.
    EXPECT_EQ(ListEditorRules::addingItem({}, "  /tmp/a  "), Strings{"/tmp/a"});
    EXPECT_EQ(ListEditorRules::addingItem({"/tmp/a"}, "/tmp/a\n"), (Strings{"/tmp/a", "/tmp/a"}));
    EXPECT_EQ(ListEditorRules::addingItem({}, " \n\t"), std::nullopt);
    EXPECT_TRUE(ListEditorRules::addItemEnabled("  "));
    EXPECT_EQ(SettingsText::removingAt(Strings{"a", "b", "c"}, 1), (Strings{"a", "c"}));
    // An index past the end returns the list unchanged rather than failing.
    EXPECT_EQ(SettingsText::removingAt(Strings{"a"}, 3), Strings{"a"});
}

TEST(ListEditorRules, PairsReplaceTheFirstEqualKeyInPlace) {
    const KeyValueList start{{"PATH", " /bin "}, {"X", "1"}, {"PATH", "second"}};
    // Only the key is trimmed; the value " /bin " is kept exactly as typed.
    EXPECT_EQ(ListEditorRules::addingPair({}, " PATH ", " /bin "),
              (KeyValueList{{"PATH", " /bin "}}));
    // Only the first equal key is replaced, in its own position; the later PATH entry is left as
    // it was.
    EXPECT_EQ(ListEditorRules::addingPair(start, "PATH", "/usr/bin"),
              (KeyValueList{{"PATH", "/usr/bin"}, {"X", "1"}, {"PATH", "second"}}));
    // Keys match case-sensitively, so "path" is appended as a new pair, and an empty value is
    // accepted.
    EXPECT_EQ(ListEditorRules::addingPair(start, "path", ""),
              (KeyValueList{{"PATH", " /bin "}, {"X", "1"}, {"PATH", "second"}, {"path", ""}}));
    EXPECT_EQ(ListEditorRules::addingPair(start, " \t", "v"), std::nullopt);
    // Unlike addEnabled, canAddPair judges the trimmed key, so a blank key disables adding.
    EXPECT_FALSE(ListEditorRules::canAddPair("  "));
    EXPECT_TRUE(ListEditorRules::canAddPair(" K "));
}

TEST(ListEditorRules, SensitiveKeysByWordOrExactListing) {
    const std::set<std::string> listed{"GITHUB_TOKEN", "home_dir", "PATH"};
    struct Case {
        const char* key;
        bool masked;
    };
    // A key containing a sensitive word anywhere, in any case, is masked, even inside longer words
    // such as MONKEY and AUTHOR. Listed keys match exactly and case-sensitively: home_dir is
    // masked but HOME_DIR is not, and PATH is masked only because it is listed.
    for (const auto& c :
         {Case{"api_key", true}, Case{"MONKEY", true}, Case{"PASSWORD", true}, Case{"AUTHOR", true},
          Case{"GITHUB_TOKEN", true}, Case{"PATH", true}, Case{"HOME", false},
          Case{"home_dir", true}, Case{"HOME_DIR", false}, Case{"client_secret", true}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ListEditorRules::isSensitive(c.key, listed), c.masked);
    }
    EXPECT_EQ(std::string(ListEditorRules::kMask), "••••••••");
}

TEST(FlowLayoutMath, WrapsRowsAtTheAvailableWidth) {
    const double h = 20;
    // Trace with width 100 and spacing 6: 40+6+40=86 fits on the first row, and the third child
    // would end at 132, so it wraps to y = 20+6 = 26. The total width reports the available width,
    // not the widest row.
    auto r = FlowLayoutMath::layout({{40, h}, {40, h}, {40, h}}, 100, 6);
    EXPECT_EQ(r.positions, (std::vector<FlowLayoutMath::Point>{{0, 0}, {46, 0}, {0, h + 6}}));
    EXPECT_EQ(r.total, (FlowLayoutMath::Size{100, 2 * h + 6}));
    // Exact fit stays; an over-wide child takes a row of its own.
    r = FlowLayoutMath::layout({{47, 10}, {47, 12}, {200, 5}, {10, 5}}, 100, 6);
    // 47+6+47 = 100 fits exactly on the first row. The next row starts below the tallest child
    // (12+6 = 18). The 200-wide child sits alone there, and the last child starts at 18+5+6 = 29.
    EXPECT_EQ(r.positions, (std::vector<FlowLayoutMath::Point>{{0, 0}, {53, 0}, {0, 18}, {0, 29}}));
    EXPECT_EQ(FlowLayoutMath::layout({}, 100, 6).total.height, 0);
    // Without an available width nothing wraps, so even the 400-wide child stays on the first row.
    EXPECT_EQ(FlowLayoutMath::layout({{40, h}, {400, h}}, std::nullopt, 6).positions.back().y, 0);
}

TEST(ColorPaletteRules, HexTextAndPickerToggle) {
    // toHex ignores alpha and truncates rather than rounds: 0.5*255 = 127.5 gives 7f. Channels out
    // of range clamp (1.5 gives ff, -0.2 gives 00), and 0.999*255 = 254.7 gives fe.
    EXPECT_EQ(ColorPaletteRules::toHex({1, 0, 0, 1}), "#ff0000");
    EXPECT_EQ(ColorPaletteRules::toHex({1, 0.5, 0, 1}), "#ff7f00");
    EXPECT_EQ(ColorPaletteRules::toHex({1, 0.5, 0, 0.5}), "#ff7f00");
    EXPECT_EQ(ColorPaletteRules::toHex({1.5, -0.2, 0.999, 1}), "#ff00fe");
    EXPECT_EQ(ColorPaletteRules::toHex(colorFromHex("#7c4dff")), "#7c4dff");
    // tapped toggles the selection: with nothing selected, or another index selected, the tapped
    // index becomes selected, and tapping the selected one clears it.
    EXPECT_EQ(ColorPaletteRules::tapped(std::nullopt, 2), 2);
    EXPECT_EQ(ColorPaletteRules::tapped(1, 2), 2);
    EXPECT_EQ(ColorPaletteRules::tapped(2, 2), std::nullopt);
}

TEST(SliderReadout, FormatsTheBoundValueWithItsUnit) {
    EXPECT_EQ(SliderReadout::text("%.1f", 13, "pt"), "13.0pt");
    EXPECT_EQ(SliderReadout::text("%.1f", 2.5, "s"), "2.5s");
    EXPECT_EQ(SliderReadout::text("%.1f", 8.25, "pt"), "8.2pt"); // not snapped to the step
    // The format's field width and a literal %% are honoured, and an empty unit appends nothing.
    EXPECT_EQ(SliderReadout::text("%5.2f%%", 1, ""), " 1.00%");
    // Formats that would read arguments that are not there fall back.
    for (const char* bad : {"%s", "%d", "%f %f", "%n", "no conversion", "%.1f%"})
        EXPECT_EQ(SliderReadout::text(bad, 2.5, "x"), "2.5x") << bad;
}

TEST(ClaudeSettingsChoices, EveryModelEntryCanBeToldApart) {
    for (const auto target :
         {ConfigEditorTarget::claudeGlobal, ConfigEditorTarget::claudeProject}) {
        // Labels and values must each be unique within the choices for both targets, so no two
        // entries look or save alike.
        const auto choices = ClaudeSettingsChoices::models(target);
        std::set<std::string> labels, values;
        for (const auto& choice : choices) {
            EXPECT_TRUE(labels.insert(choice.label).second) << "shown twice: " << choice.label;
            EXPECT_TRUE(values.insert(choice.value).second) << choice.value;
        }
    }
    const auto global = ClaudeSettingsChoices::models(ConfigEditorTarget::claudeGlobal);
    // Returns an empty string for a value that is not offered, so the find checks below fail
    // cleanly instead of passing.
    const auto label = [&](const std::string& value) {
        for (const auto& choice : global)
            if (choice.value == value)
                return choice.label;
        return std::string();
    };
    // Both an alias and a full model id appear inside their own label, and the haiku alias is
    // labelled with its version.
    EXPECT_NE(label("sonnet").find("sonnet"), std::string::npos);
    EXPECT_NE(label("claude-sonnet-4-6").find("claude-sonnet-4-6"), std::string::npos);
    EXPECT_NE(label("haiku").find("Haiku 4.5"), std::string::npos);
}
