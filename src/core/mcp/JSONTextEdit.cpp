// Validating, locating and splicing members of JSON text without a round trip through values.
#include "core/mcp/JSONTextEdit.h"

namespace vantorel {

namespace {

using json = nlohmann::json;

// Checks grammar and depth while building nothing.
class DepthSax {
  public:
    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return enter(); }
    bool key(json::string_t&) { return true; }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return leave(); }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string&, const Exception&) {
        // The library's message quotes the text near the error, which may be
        // a token; only the position is reported.
        position_ = position;
        return false;
    }

    bool tooDeep() const { return tooDeep_; }
    std::size_t position() const { return position_; }

  private:
    bool enter() {
        if (++depth_ <= JSONTextEdit::kMaxDepth)
            return true;
        tooDeep_ = true;
        return false;
    }
    bool leave() {
        --depth_;
        return true;
    }

    int depth_ = 0;
    bool tooDeep_ = false;
    std::size_t position_ = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

size_t skipBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() && isBlank(text[pos]))
        ++pos;
    return pos;
}

// One past the string whose opening quote is at `pos`.
size_t skipString(std::string_view text, size_t pos) {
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

std::string indent(int depth) {
    return std::string(static_cast<size_t>(depth) * 2, ' ');
}

} // namespace

Result<void> JSONTextEdit::validate(std::string_view text) {
    DepthSax sax;
    const bool ok = json::sax_parse(text, &sax, json::input_format_t::json, true, false);
    if (sax.tooDeep())
        return makeError("nests deeper than " + std::to_string(kMaxDepth) + " levels");
    if (!ok)
        return makeError("is not valid JSON (error at byte " + std::to_string(sax.position()) +
                         ")");
    return {};
}

const JSONTextEdit::Member* JSONTextEdit::Object::find(const std::string& key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        if (it->key == key)
            return &*it;
    return nullptr;
}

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
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '"') {
            pos = skipString(text, pos);
            continue;
        }
        if (c == '{' || c == '[') {
            ++open;
        } else if (c == '}' || c == ']') {
            if (--open == 0)
                return pos + 1;
        }
        ++pos;
    }
    return pos;
}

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
    return indented(value.dump(2, ' ', false, json::error_handler_t::strict), depth);
}

std::string JSONTextEdit::layout(const nlohmann::ordered_json& value, int depth) {
    return indented(value.dump(2, ' ', false, json::error_handler_t::strict), depth);
}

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
    const std::string member = json(key).dump() + ": " + valueText;
    std::string out;
    out.reserve(text.size() + member.size() + 16);
    if (object.members.empty()) {
        out.append(text.substr(0, object.begin + 1));
        out += "\n" + indent(object.depth + 1) + member + "\n" + indent(object.depth);
        out.append(text.substr(object.end - 1));
    } else {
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

} // namespace vantorel
