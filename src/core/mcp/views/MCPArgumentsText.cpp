// Shell-style quoting and splitting of the arguments field.
#include "core/mcp/views/MCPArgumentsText.h"

#include "core/claude/UnicodeText.h"

#include <glib.h>

#include <algorithm>
#include <string_view>

namespace vantorel {

namespace {

// Bytes of the UTF-8 character starting at `i`; one for a stray byte.
size_t charLength(const std::string& text, size_t i) {
    // g_utf8_skip gives the length the lead byte claims. A sequence cut short by the end of the
    // text, or not valid UTF-8, counts as one byte. That way a stray byte is copied alone and
    // split() always moves forward.
    const size_t n = static_cast<size_t>(g_utf8_skip[static_cast<guchar>(text[i])]);
    if (n == 1 || i + n > text.size() ||
        !g_utf8_validate(text.data() + i, static_cast<gssize>(n), nullptr))
        return 1;
    return n;
}

// ASCII bytes are tested directly. A lone non-ASCII byte (length one) is never a blank, so it is
// not decoded as if it were a whole character. Otherwise the decoded character is tested, so
// Unicode spaces and line breaks separate words.
bool isBlankAt(const std::string& text, size_t i, size_t length) {
    const auto c = static_cast<guchar>(text[i]);
    if (c < 0x80)
        return UnicodeText::isSpaceChar(c);
    if (length == 1)
        return false;
    return UnicodeText::isSpaceChar(g_utf8_get_char(text.data() + i));
}

// POSIX single quotes, read back by split(): unlike text typed into a
// terminal, which may meet fish, this field has one reader, so a backslash
// inside the quotes stays a plain character.
std::string quoted(const std::string& arg) {
    // Only these characters can stand unquoted. Anything else, a space or a quote for example,
    // sends the argument into single quotes.
    const auto bare = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("@%+=:,./-_").find(static_cast<char>(c)) != std::string_view::npos;
    };
    // An empty argument must be quoted: split() keeps '' as an empty word, while nothing at all
    // would make no word. Example: {"a b", ""} joins to 'a b' ''.
    if (!arg.empty() && std::all_of(arg.begin(), arg.end(), bare))
        return arg;
    std::string out = "'";
    // Each single quote becomes '\'', which closes the quotes, adds an escaped quote and reopens
    // them. Example: it's becomes 'it'\''s', and split() reads back it, then ', then s, giving
    // it's.
    for (char c : arg)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

} // namespace

std::string MCPArgumentsText::join(const std::vector<std::string>& args) {
    std::string out;
    for (size_t i = 0; i < args.size(); ++i)
        out += (i ? " " : "") + quoted(args[i]);
    return out;
}

Result<std::vector<std::string>> MCPArgumentsText::split(const std::string& text) {
    std::vector<std::string> out;
    std::string word;
    bool inWord = false; // quotes make a word even when they hold nothing
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // Inside single quotes nothing is special: the text up to the next quote is copied as it
        // is, backslashes included.
        if (c == '\'') {
            const size_t close = text.find('\'', i + 1);
            if (close == std::string::npos)
                return makeError("Args: a single quote (') is not closed");
            word.append(text, i + 1, close - i - 1);
            inWord = true;
            i = close + 1;
        } else if (c == '"') {
            size_t j = i + 1;
            for (;; ++j) {
                if (j >= text.size())
                    return makeError("Args: a double quote (\") is not closed");
                if (text[j] == '"')
                    break;
                if (text[j] == '\\' && j + 1 < text.size() &&
                    std::string_view("$`\"\\\n").find(text[j + 1]) != std::string_view::npos) {
                    ++j;
                    if (text[j] != '\n')
                        word += text[j];
                    continue;
                }
                word += text[j];
            }
            inWord = true;
            i = j + 1;
        } else if (c == '\\') {
            if (i + 1 >= text.size())
                return makeError("Args: a backslash at the end escapes nothing");
            const size_t n = charLength(text, i + 1);
            if (text[i + 1] != '\n') {
                word.append(text, i + 1, n);
                inWord = true;
            }
            i += 1 + n;
        } else {
            const size_t n = charLength(text, i);
            // A blank ends a word only while one is open, so a run of blanks makes no empty words.
            // Quotes set inWord, so '' still counts as a word.
            if (isBlankAt(text, i, n)) {
                if (inWord)
                    out.push_back(std::move(word));
                word.clear();
                inWord = false;
            } else {
                word.append(text, i, n);
                inWord = true;
            }
            i += n;
        }
    }
    // The last word has no blank after it and is added here.
    if (inWord)
        out.push_back(std::move(word));
    return out;
}

} // namespace vantorel
