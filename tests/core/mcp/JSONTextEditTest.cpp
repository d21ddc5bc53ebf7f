// The grammar check that decides whether ~/.claude.json may be edited at all.
#include "core/mcp/JSONTextEdit.h"

#include <gtest/gtest.h>

#include <string>

using namespace vantorel;

// Each case compares only whether validate passed. Numbers are checked by shape alone, so huge
// exponents and 30-digit integers pass, while a leading zero, a plus sign, a bare dot, an empty
// exponent, hex and NaN fail. A byte-order mark before the value, trailing commas, two top-level
// values and empty text are refused.
TEST(JSONTextEditTest, AcceptsExactlyWhatTheGrammarAllows) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        // Numbers are text: any size the grammar allows.
        {"1e400", true},
        {"-1e400", true},
        {"-0", true},
        {"1E+2", true},
        {"0.5e-7", true},
        {"123456789012345678901234567890", true},
        {"18446744073709552000", true},
        {"[0, -0.0, 1.10, 2E+3]", true},
        {"01", false},
        {"+1", false},
        {"1.", false},
        {".5", false},
        {"1e", false},
        {"1e+", false},
        {"-", false},
        {"0x10", false},
        {"NaN", false},
        {"Infinity", false},
        // Containers, literals and blanks.
        {" \t\r\n{\"a\": [true, false, null, {}], \"b\": {\"c\": []}} \n", true},
        {"{\"a\": 1,}", false},
        {"[1,]", false},
        {"{\"a\" 1}", false},
        {"{1: 2}", false},
        {"{\"a\": 1", false},
        {"[1] [2]", false},
        {"tru", false},
        {"nul", false},
        {"", false},
        {"\xEF\xBB\xBF{}", false},
        // Strings, as the library that later reads them requires.
        {R"("\" \\ \/ \b \f \n \r \t \u00e9")", true},
        {R"("\ud83d\ude00")", true},
        {"\"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", true},
        {R"("\x")", false},
        {R"("\u12")", false},
        {R"("\ud83d")", false},
        {R"("\ude00")", false},
        {R"("\ud83d\u0041")", false},
        {"\"a\nb\"", false},
        {"\"\xC0\xAF\"", false},
        {"\"\xE0\x80\xAF\"", false},
        {"\"\xED\xA0\x80\"", false},
        {"\"\xF4\x90\x80\x80\"", false},
        {"\"\xC3\"", false},
        {"\"\xFF\"", false},
        {"\"open", false},
    };
    for (const auto& c : cases) {
        const auto result = JSONTextEdit::validate(c.text);
        EXPECT_EQ(static_cast<bool>(result), c.valid) << "'" << c.text << "'";
        if (!c.valid && !result) {
            // rfind with start 0 can match only at position 0, so this checks that the message
            // begins with the byte-position wording.
            EXPECT_EQ(result.error().rfind("is not valid JSON (error at byte ", 0), 0u)
                << result.error();
        }
    }
}

// The refusal names the byte, so a person can find the fault in a long file.
TEST(JSONTextEditTest, ARefusalNamesTheByteOrTheDepth) {
    // Worked position, counting from zero: in {"a": [1, 2,, 3]} the second comma of ",," is byte
    // 12, and that is the byte the message names.
    auto refused = JSONTextEdit::validate("{\"a\": [1, 2,, 3]}");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "is not valid JSON (error at byte 12)");

    // Builds depth opening brackets followed by depth closing ones. For example, depth 2 gives
    // [[]].
    const auto nested = [](int depth) {
        return std::string(static_cast<size_t>(depth), '[') +
               std::string(static_cast<size_t>(depth), ']');
    };
    // Exactly kMaxDepth levels must pass. One level more must fail with the depth message, not
    // with a byte position.
    EXPECT_TRUE(JSONTextEdit::validate(nested(JSONTextEdit::kMaxDepth)));
    refused = JSONTextEdit::validate(nested(JSONTextEdit::kMaxDepth + 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "nests deeper than 1000 levels");
    EXPECT_FALSE(JSONTextEdit::validate(nested(1'000'000))) << "without using the stack";
}
