// Validating, locating and splicing members of JSON text without a round trip through values.
#include "core/mcp/JSONTextEdit.h"

#include <glib.h>

#include <vector>

namespace vantorel {

namespace {

using json = nlohmann::json;

// Only the four bytes the JSON grammar counts as whitespace; a form feed or any non-ASCII space is
// not blank and fails the grammar check.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Never returns more than text.size(), so callers can compare the result with the size to detect
// the end.
size_t skipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// The grammar of JSON checked byte by byte while building nothing. Numbers
// are checked as text and never converted: a value such as 1e400 or a
// 30-digit integer is as valid here as in the grammar, and an edit that
// leaves it alone keeps its bytes. Strings are held to what the library
// parses later (UTF-8 without overlong forms or surrogates, escapes pairing
// their surrogates), so no text accepted here fails there.
class GrammarCheck {
  public:
    // Holds only a view: the checked text must outlive the check.
    explicit GrammarCheck(std::string_view text) : text_(text) {}

    // A loop over a small state machine instead of recursion: `next` names what the grammar allows
    // at pos_, and `open` records every enclosing container so the matching closer can be checked.
    // For "[1,{}]": '[' is pushed, 1 is a value, ',' asks for another value, "{}" opens and closes
    // at once, then ']' pops the last entry and only the end may follow.
    Result<void> run() {
        std::vector<char> open; // '{' or '[' for every container we are inside
        enum class Next { value, key, afterValue } next = Next::value;
        pos_ = skipBlanks(text_, 0);
        for (;;) {
            switch (next) {
            case Next::value: {
                // A value is required but the text has ended, as in an empty text or "[1,".
                if (pos_ >= text_.size())
                    return fail();
                const char c = text_[pos_];
                if (c == '{' || c == '[') {
                    open.push_back(c);
                    // Checked after the push: exactly kMaxDepth nested containers pass, one more
                    // fails.
                    if (open.size() > static_cast<size_t>(JSONTextEdit::kMaxDepth))
                        return makeError("nests deeper than " +
                                         std::to_string(JSONTextEdit::kMaxDepth) + " levels");
                    pos_ = skipBlanks(text_, pos_ + 1);
                    // An empty container is closed here, so the key state never has to accept '}'
                    // and "{,}" or "[,]" still fail.
                    if (pos_ < text_.size() && text_[pos_] == (c == '{' ? '}' : ']')) {
                        open.pop_back();
                        ++pos_;
                        next = Next::afterValue;
                    } else {
                        next = c == '{' ? Next::key : Next::value;
                    }
                    continue;
                }
                // Dispatch on the first byte; anything unexpected, including a stray ']' after a
                // trailing comma, falls to word("null"), which fails without moving pos_, so the
                // error names the byte where the bad value starts.
                const bool ok = c == '"'                 ? string()
                                : c == '-' || isDigit(c) ? number()
                                : c == 't'               ? word("true")
                                : c == 'f'               ? word("false")
                                                         : word("null");
                if (!ok)
                    return fail();
                next = Next::afterValue;
                continue;
            }
            case Next::key:
                // Keys must be strings; string() leaves pos_ just past the closing quote.
                if (pos_ >= text_.size() || text_[pos_] != '"' || !string())
                    return fail();
                pos_ = skipBlanks(text_, pos_);
                if (pos_ >= text_.size() || text_[pos_] != ':')
                    return fail();
                pos_ = skipBlanks(text_, pos_ + 1);
                next = Next::value;
                continue;
            case Next::afterValue:
                pos_ = skipBlanks(text_, pos_);
                // With no container open the top-level value is complete and only blanks may
                // follow: "1 2" fails at the byte of the 2.
                if (open.empty())
                    return pos_ == text_.size() ? Result<void>() : fail();
                if (pos_ >= text_.size())
                    return fail();
                if (text_[pos_] == ',') {
                    pos_ = skipBlanks(text_, pos_ + 1);
                    // After a comma an object expects another key and an array another value; a
                    // trailing comma then fails in that state.
                    next = open.back() == '{' ? Next::key : Next::value;
                    continue;
                }
                // The closer must match the innermost opener, so "[}" fails here.
                if (text_[pos_] != (open.back() == '{' ? '}' : ']'))
                    return fail();
                open.pop_back();
                ++pos_;
                // Stays in afterValue, since the closed container is itself a value inside
                // whatever encloses it.
                continue;
            }
        }
    }

  private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    Result<void> fail() const {
        return makeError("is not valid JSON (error at byte " + std::to_string(pos_) + ")");
    }

    // Past the end this yields 0, which no caller accepts as a valid byte, so scans near the end
    // fail instead of reading beyond the view.
    unsigned char at(size_t i) const {
        return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0;
    }

    // substr shortens at the end, so a truncated word such as "tru" compares unequal.
    bool word(std::string_view w) {
        if (text_.substr(pos_, w.size()) != w)
            return false;
        pos_ += w.size();
        return true;
    }

    // True only when at least one digit was consumed.
    bool digits() {
        const size_t from = pos_;
        while (pos_ < text_.size() && isDigit(text_[pos_]))
            ++pos_;
        return pos_ > from;
    }

    // The integer part is a single 0 or a run of digits: "01" stops after the 0 and the 1 then
    // fails in afterValue; "-", "1." and "1e" fail here for want of digits.
    bool number() {
        if (text_[pos_] == '-')
            ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '0')
            ++pos_;
        else if (!digits())
            return false;
        if (pos_ < text_.size() && text_[pos_] == '.') {
            ++pos_;
            if (!digits())
                return false;
        }
        if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-'))
                ++pos_;
            if (!digits())
                return false;
        }
        return true;
    }

    // Four hex digits after "\u" at pos_; -1 when they are not.
    int escapedUnit() {
        // Example: the digits 00e9 give 0*16… building up to 233. On failure pos_ rests on the
        // first byte that is not a hex digit.
        int unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = pos_ < text_.size() ? g_ascii_xdigit_value(text_[pos_]) : -1;
            if (h < 0)
                return -1;
            unit = unit * 16 + h;
            ++pos_;
        }
        return unit;
    }

    // Entered with pos_ just past the backslash.
    bool escape() {
        const char e = static_cast<char>(at(pos_++));
        if (e != 'u')
            return e == '"' || e == '\\' || e == '/' || e == 'b' || e == 'f' || e == 'n' ||
                   e == 'r' || e == 't';
        const int unit = escapedUnit();
        // A low surrogate with no high half before it is refused.
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            return false;
        // Any unit outside the high-surrogate range stands on its own.
        if (unit < 0xD800 || unit > 0xDBFF)
            return true;
        // A high surrogate counts only with its low half right after it.
        if (at(pos_) != '\\' || at(pos_ + 1) != 'u')
            return false;
        // Steps over the backslash and 'u' of the expected low half.
        pos_ += 2;
        const int low = escapedUnit();
        return low >= 0xDC00 && low <= 0xDFFF;
    }

    // One UTF-8 sequence of two to four bytes at pos_, its lead byte `lead`.
    bool multiByte(unsigned char lead) {
        // Lead bytes 0x80–0xC1 (continuation bytes and overlong two-byte forms) and anything above
        // 0xF4 reach the final else and are refused. Only the second byte gets a narrowed range;
        // every later byte must be 0x80–0xBF.
        int more = 0;
        unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            more = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            more = 2;
            if (lead == 0xE0)
                lo = 0xA0; // overlong
            else if (lead == 0xED)
                hi = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            more = 3;
            if (lead == 0xF0)
                lo = 0x90; // overlong
            else if (lead == 0xF4)
                hi = 0x8F; // beyond U+10FFFF
        } else {
            return false;
        }
        ++pos_;
        // at() returns 0 past the end, which is below 0x80, so a sequence cut off by the end of
        // the text fails.
        for (int i = 0; i < more; ++i, ++pos_) {
            const unsigned char b = at(pos_);
            if (b < (i == 0 ? lo : 0x80) || b > (i == 0 ? hi : 0xBF))
                return false;
        }
        return true;
    }

    // Entered with pos_ on the opening quote and leaves it one past the closing one; raw control
    // bytes below 0x20 are refused, and a string still open at the end of the text fails.
    bool string() {
        ++pos_; // the opening quote
        while (pos_ < text_.size()) {
            const unsigned char c = at(pos_);
            if (c == '"') {
                ++pos_;
                return true;
            }
            if (c < 0x20)
                return false;
            if (c == '\\') {
                ++pos_;
                if (!escape())
                    return false;
            } else if (c >= 0x80) {
                if (!multiByte(c))
                    return false;
            } else {
                ++pos_;
            }
        }
        return false;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// One past the string whose opening quote is at `pos`.
size_t skipString(std::string_view text, size_t pos) {
    // No checking: this relies on validated text. A backslash skips the byte after it so an
    // escaped quote does not end the string; an unterminated string runs to text.size().
    for (++pos; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\\')
            ++pos;
        else if (c == '"')
            return pos + 1;
    }
    return text.size();
}

std::string keyOf(std::string_view quoted) {
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    if (inner.find('\\') == std::string_view::npos)
        return std::string(inner);
    return json::parse(quoted).get<std::string>();
}

// Two spaces per level, the same step layout() uses when it dumps with an indent of 2.
std::string indent(int depth) {
    return std::string(static_cast<size_t>(depth) * 2, ' ');
}

// The first occurrence, where Object::find returns the last; members.size() when absent.
size_t firstIndexOf(const JSONTextEdit::Object& object, const std::string& key) {
    for (size_t i = 0; i < object.members.size(); ++i)
        if (object.members[i].key == key)
            return i;
    return object.members.size();
}

} // namespace

// Delegates to GrammarCheck, which walks the whole text once with an explicit stack, so deep
// nesting is refused with an error rather than exhausting the call stack.
Result<void> JSONTextEdit::validate(std::string_view text) {
    return GrammarCheck(text).run();
}

// Searched from the back so a key held twice resolves to its last occurrence.
const JSONTextEdit::Member* JSONTextEdit::Object::find(const std::string& key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->key == key)
            return &*it;
    return nullptr;
}

// A scalar other than a string ends at the first blank, comma or closing bracket.
size_t JSONTextEdit::skipValue(std::string_view text, size_t pos) {
    pos = skipBlanks(text, pos);
    if (pos >= text.size())
        return pos;
    const char first = text[pos];
    if (first == '"')
        return skipString(text, pos);
    if (first != '{' && first != '[') {
        while (pos < text.size() && !isBlank(text[pos]) && text[pos] != ',' && text[pos] != '}' &&
               text[pos] != ']')
            ++pos;
        return pos;
    }
    // Containers are walked with a counter, never by recursion: depth costs no stack.
    size_t open = 0;
    // Strings are skipped whole, so brackets inside them are never counted.
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            pos = skipString(text, pos);
            continue;
        }
        if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            // The bracket that balances the first one: in "[[1],2]" the count goes 1, 2, back to
            // 1, and reaches 0 at the final ']'.
            if (--open == 0)
                return pos + 1;
        }
        ++pos;
    }
    return pos;
}

// Trusts validated text: key, colon and separators are located by position without being checked.
// `depth` is only recorded here, for the indent of members added later.
Result<JSONTextEdit::Object> JSONTextEdit::object(std::string_view text, size_t pos, int depth) {
    pos = skipBlanks(text, pos);
    if (pos >= text.size() || text[pos] != '{')
        return makeError("is not an object");
    Object obj;
    obj.begin = pos;
    obj.depth = depth;
    pos = skipBlanks(text, pos + 1);
    while (pos < text.size() && text[pos] != '}') {
        Member m;
        m.begin = pos;
        const size_t keyEnd = skipString(text, pos);
        m.key = keyOf(text.substr(pos, keyEnd - pos));
        // The byte after the key's trailing blanks is taken as the colon without being looked at.
        pos = skipBlanks(text, keyEnd) + 1; // the colon
        m.valueBegin = skipBlanks(text, pos);
        m.valueEnd = skipValue(text, m.valueBegin);
        obj.members.push_back(std::move(m));
        pos = skipBlanks(text, obj.members.back().valueEnd);
        if (pos < text.size() && text[pos] == ',')
            pos = skipBlanks(text, pos + 1);
    }
    obj.end = pos + 1;
    return obj;
}

std::string JSONTextEdit::layout(const json& value, int depth) {
    // dump with an indent of 2, no escaping of non-ASCII and the strict handler, which throws on
    // invalid UTF-8 in a string instead of replacing it.
    return indented(value.dump(2, ' ', false, json::error_handler_t::strict), depth);
}

std::string JSONTextEdit::layout(const nlohmann::ordered_json& value, int depth) {
    return indented(value.dump(2, ' ', false, json::error_handler_t::strict), depth);
}

// The first line is left as it is because it continues after "key: "; each later line gains depth
// levels of indent.
std::string JSONTextEdit::indented(const std::string& flat, int depth) {
    // Strings never hold a raw line break, so every one is layout.
    std::string out;
    out.reserve(flat.size());
    const std::string lineStart = "\n" + indent(depth);
    for (char c : flat) {
        if (c == '\n')
            out += lineStart;
        else
            out += c;
    }
    return out;
}

// Offsets in `member` must come from this same text; every byte outside [valueBegin, valueEnd) is
// copied unchanged.
std::string JSONTextEdit::replaceValue(std::string_view text, const Member& member,
                                       const std::string& valueText) {
    std::string out;
    out.reserve(text.size() + valueText.size());
    out.append(text.substr(0, member.valueBegin));
    out.append(valueText);
    out.append(text.substr(member.valueEnd));
    return out;
}

std::string JSONTextEdit::appendMember(std::string_view text, const Object& object,
                                       const std::string& key, const std::string& valueText) {
    // Dumping the key through the library escapes its quotes and control characters.
    const std::string member = json(key).dump() + ": " + valueText;
    std::string out;
    out.reserve(text.size() + member.size() + 16);
    // Any blanks between the braces of an empty object are replaced: "{}" at depth 0 with key a
    // and value 1 becomes a brace, a line with two spaces and "a": 1, then a line with the closing
    // brace.
    if (object.members.empty()) {
        out.append(text.substr(0, object.begin + 1));
        out += "\n" + indent(object.depth + 1) + member + "\n" + indent(object.depth);
        out.append(text.substr(object.end - 1));
    } else {
        // Inserted straight after the last value, so the blanks and brace that followed it stay
        // where they were.
        const size_t after = object.members.back().valueEnd;
        out.append(text.substr(0, after));
        out += ",\n" + indent(object.depth + 1) + member;
        out.append(text.substr(after));
    }
    return out;
}

std::string JSONTextEdit::removeMember(std::string_view text, const Object& object, size_t index) {
    const auto& members = object.members;
    size_t from = 0;
    size_t to = 0;
    // For {"a":1, "b":2}, removing a cuts from its quote to b's quote, taking "a":1, and the
    // blank; removing b cuts from the end of 1 to the end of 2, taking , "b":2 and leaving
    // {"a":1}.
    if (index + 1 < members.size()) {
        // Up to the next key: this member, its comma and the blanks before the next.
        from = members[index].begin;
        to = members[index + 1].begin;
    } else if (index > 0) {
        // The last member: from the end of the one before, taking its comma.
        from = members[index - 1].valueEnd;
        to = members[index].valueEnd;
    } else {
        // The only member: the object becomes "{}", as JSON.stringify writes it.
        from = object.begin + 1;
        to = object.end - 1;
    }
    std::string out;
    out.reserve(text.size());
    out.append(text.substr(0, from));
    out.append(text.substr(to));
    return out;
}

Result<std::vector<JSONTextEdit::Object>> JSONTextEdit::path(std::string_view text,
                                                             const std::vector<std::string>& keys) {
    // The object found at keys[i] is given depth i+1; a chain shorter than keys.size()+1 tells the
    // caller where the path ran out.
    auto top = object(text, 0, 0);
    if (!top)
        return makeError("does not hold a JSON object");
    std::vector<Object> chain{std::move(*top)};
    for (size_t i = 0; i < keys.size(); ++i) {
        const Member* member = chain.back().find(keys[i]);
        if (!member)
            break;
        auto inner = object(text, member->valueBegin, static_cast<int>(i) + 1);
        if (!inner)
            return makeError("has an \"" + keys[i] + "\" value that is not an object");
        chain.push_back(std::move(*inner));
    }
    return chain;
}

Result<std::string> JSONTextEdit::setMember(std::string text, const std::vector<std::string>& keys,
                                            const std::string& name, const ValueText& value) {
    // Each removal shifts the offsets, so the path is walked again from the new text after every
    // change.
    for (;;) {
        auto chain = path(text, keys);
        if (!chain)
            return makeError(chain.error());
        const Object& parent = chain->back();
        // Some object along `keys` is missing; a path that only ran out of keys is not an error.
        if (chain->size() <= keys.size()) {
            // The missing objects, laid out as JSON.stringify writes one member each.
            const size_t missing = chain->size() - 1;
            const int depth = parent.depth + 1;
            std::string inner = value(depth + static_cast<int>(keys.size() - missing), {});
            std::string key = name;
            // Counts i down from keys.size()-1 to `missing`, wrapping from the innermost key
            // outward.
            for (size_t i = keys.size(); i-- > missing;) {
                const int at = depth + static_cast<int>(i - missing);
                inner = "{\n" + indent(at + 1) + json(key).dump() + ": " + inner + "\n" +
                        indent(at) + "}";
                key = keys[i];
            }
            return appendMember(text, parent, key, inner);
        }
        const auto* member = parent.find(name);
        if (!member)
            return appendMember(text, parent, name, value(parent.depth + 1, {}));
        // The first occurrence is not the last, so the name is held more than once: the first goes
        // and the walk restarts until one remains.
        if (&parent.members[firstIndexOf(parent, name)] != member) {
            text = removeMember(text, parent, firstIndexOf(parent, name));
            continue;
        }
        // The bytes of the current value are handed to `value` so it can build on them.
        const std::string_view old = std::string_view(text).substr(
            member->valueBegin, member->valueEnd - member->valueBegin);
        return replaceValue(text, *member, value(parent.depth + 1, old));
    }
}

// Removes the first occurrence on each pass and reparses, until find no longer sees the name; a
// missing path or name returns the text unchanged.
Result<std::string> JSONTextEdit::dropMember(std::string text, const std::vector<std::string>& keys,
                                             const std::string& name) {
    for (;;) {
        auto chain = path(text, keys);
        if (!chain)
            return makeError(chain.error());
        const Object& parent = chain->back();
        if (chain->size() <= keys.size() || !parent.find(name))
            return text;
        text = removeMember(text, parent, firstIndexOf(parent, name));
    }
}

} // namespace vantorel
