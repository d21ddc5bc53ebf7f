// Walking an old value's text and a new value together, keeping the old text wherever they agree.
#include "core/mcp/JSONTextMerge.h"

#include "core/mcp/JSONTextEdit.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace vantorel {

namespace {

using json = nlohmann::json;

std::string levels(int depth) {
    return std::string(static_cast<size_t>(std::max(depth, 0)) * 2, ' ');
}

size_t pastBlanks(std::string_view text, size_t pos) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
        ++pos;
    return pos;
}

// A member of an object or an element of an array; offsets into the container's text.
struct Item {
    std::string key;  // objects only
    size_t begin = 0; // the key's quote, or the element's first byte
    size_t valueBegin = 0;
    size_t valueEnd = 0;
};

struct Container {
    size_t close = 0; // the closing bracket
    std::vector<Item> items;
};

// The container that `text` (exactly one value) is, or none for a scalar.
std::optional<Container> containerOf(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    Container c;
    if (text[0] == '{') {
        auto object = JSONTextEdit::object(text, 0, 0);
        if (!object)
            return std::nullopt;
        for (auto& m : object->members)
            c.items.push_back({std::move(m.key), m.begin, m.valueBegin, m.valueEnd});
        c.close = object->end - 1;
        return c;
    }
    if (text[0] != '[')
        return std::nullopt;
    size_t pos = pastBlanks(text, 1);
    while (pos < text.size() && text[pos] != ']') {
        const size_t end = JSONTextEdit::skipValue(text, pos);
        c.items.push_back({{}, pos, pos, end});
        pos = pastBlanks(text, end);
        if (pos < text.size() && text[pos] == ',')
            pos = pastBlanks(text, pos + 1);
    }
    c.close = pos;
    return c;
}

// The container's text with each item given a text (or dropped, when
// none) and `added` following the last. The first item kept takes the
// blanks after the opening bracket; every other one keeps the separator that
// stood before it, so the comma of a dropped item goes with it.
std::string assemble(std::string_view old, const Container& c,
                     const std::vector<std::optional<std::string>>& texts,
                     const std::vector<std::string>& added, int depth) {
    std::string out(1, old[0]);
    bool any = false;
    for (size_t i = 0; i < c.items.size(); ++i) {
        if (!texts[i])
            continue;
        const Item& item = c.items[i];
        const size_t gap = any ? c.items[i - 1].valueEnd : 1;
        const size_t gapEnd = any ? item.begin : c.items[0].begin;
        out.append(old.substr(gap, gapEnd - gap));
        out.append(old.substr(item.begin, item.valueBegin - item.begin));
        out.append(*texts[i]);
        any = true;
    }
    const std::string lineStart = "\n" + levels(depth + 1);
    if (any) {
        for (const auto& a : added)
            out += "," + lineStart + a;
        const size_t last = c.items.back().valueEnd;
        out.append(old.substr(last, c.close - last));
    } else if (!added.empty()) {
        // As JSON.stringify lays out a container that had nothing left.
        for (size_t i = 0; i < added.size(); ++i)
            out += (i == 0 ? lineStart : "," + lineStart) + added[i];
        out += "\n" + levels(depth);
    }
    out += old[c.close];
    return out;
}

// `old` is already `depth` deep.
std::string mergeAt(std::string_view old, const json& next, int depth) {
    const json was = json::parse(old, nullptr, false);
    if (!was.is_discarded() && was == next)
        return std::string(old);
    auto c = containerOf(old);
    const bool bothObjects = next.is_object() && !old.empty() && old[0] == '{';
    const bool bothArrays = next.is_array() && !old.empty() && old[0] == '[';
    if (!c || !(bothObjects || bothArrays))
        return JSONTextEdit::layout(next, depth);

    std::vector<std::optional<std::string>> texts(c->items.size());
    std::vector<std::string> added;
    auto slice = [&](const Item& item) {
        return old.substr(item.valueBegin, item.valueEnd - item.valueBegin);
    };
    if (bothObjects) {
        // Readers keep the last of a key held twice; the others go.
        std::map<std::string_view, size_t> last;
        for (size_t i = 0; i < c->items.size(); ++i)
            last[c->items[i].key] = i;
        for (size_t i = 0; i < c->items.size(); ++i) {
            const Item& item = c->items[i];
            const auto it = next.find(item.key);
            if (last[item.key] == i && it != next.end())
                texts[i] = mergeAt(slice(item), *it, depth + 1);
        }
        for (const auto& [key, value] : next.items())
            if (!last.count(key))
                added.push_back(json(key).dump() + ": " + JSONTextEdit::layout(value, depth + 1));
    } else {
        for (size_t i = 0; i < c->items.size() && i < next.size(); ++i)
            texts[i] = mergeAt(slice(c->items[i]), next[i], depth + 1);
        for (size_t i = c->items.size(); i < next.size(); ++i)
            added.push_back(JSONTextEdit::layout(next[i], depth + 1));
    }
    return assemble(old, *c, texts, added, depth);
}

} // namespace

std::string JSONTextMerge::merge(std::string_view old, int oldDepth, const json& next, int depth) {
    return mergeAt(reindent(old, oldDepth, depth), next, depth);
}

std::string JSONTextMerge::reindent(std::string_view text, int from, int to) {
    if (from == to)
        return std::string(text);
    const long shift = 2L * (to - from);
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char c = text[i++];
        out += c;
        if (c != '\n')
            continue;
        size_t spaces = 0;
        while (i + spaces < text.size() && text[i + spaces] == ' ')
            ++spaces;
        out.append(static_cast<size_t>(std::max(0L, static_cast<long>(spaces) + shift)), ' ');
        i += spaces;
    }
    return out;
}

} // namespace vantorel
