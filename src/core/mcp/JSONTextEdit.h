// Edits one member of a JSON text in place: every byte outside that member
// (numbers of any size, key order, layout, deep foreign subtrees) stays as
// it was, because it is never parsed into values and written back.
#pragma once

#include "base/Result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

class JSONTextEdit {
  public:
    // Deeper texts are refused: what we do parse into values is walked
    // recursively, and no configuration of ours needs more.
    static constexpr int kMaxDepth = 1000;

    // Checks that `text` is exactly one JSON value (strict grammar, UTF-8)
    // nested at most kMaxDepth deep; the error names the byte or the depth.
    // Any number the grammar allows passes, whatever its size.
    static Result<void> validate(std::string_view text);

    struct Member {
        std::string key;       // unescaped
        size_t begin = 0;      // the key's opening quote
        size_t valueBegin = 0; // first byte of the value
        size_t valueEnd = 0;   // one past the value
    };
    struct Object {
        size_t begin = 0; // '{'
        size_t end = 0;   // one past '}'
        int depth = 0;    // how many containers enclose it (the top-level value: 0)
        std::vector<Member> members;
        // The last member named key (the one JSON readers keep), or null.
        const Member* find(const std::string& key) const;
    };

    // The following work on text that validate() accepted.

    // The object whose '{' is the first non-blank byte at or after `pos`;
    // an error when the value there is not an object.
    static Result<Object> object(std::string_view text, size_t pos, int depth);
    // One past the value that starts at the first non-blank byte at or after `pos`.
    static size_t skipValue(std::string_view text, size_t pos);

    // `value` as JSON.stringify(value, null, 2) would write it as a member
    // `depth` containers deep.
    static std::string layout(const nlohmann::json& value, int depth);
    static std::string layout(const nlohmann::ordered_json& value, int depth);

    // New text with the value of `member` of `object` replaced by `valueText`.
    static std::string replaceValue(std::string_view text, const Member& member,
                                    const std::string& valueText);
    // New text with `key: valueText` added as the last member of `object`.
    static std::string appendMember(std::string_view text, const Object& object,
                                    const std::string& key, const std::string& valueText);
    // New text without the member at `index` of `object`, its separator with it.
    static std::string removeMember(std::string_view text, const Object& object, size_t index);

    // The objects along `keys` from the top-level value: [0] is the top,
    // [i] the value of keys[i-1]. It stops at the first key the text does
    // not hold; a value on the way that is not an object is an error.
    static Result<std::vector<Object>> path(std::string_view text,
                                            const std::vector<std::string>& keys);
    // The text of a member's value `depth` containers deep, given the text
    // it holds now (none for a new member).
    using ValueText =
        std::function<std::string(int depth, const std::optional<std::string_view>& old)>;
    // New text with the member `name` of the object at `keys` set to what
    // `value` lays out; objects missing along `keys` are added around it. A
    // name held twice keeps only the occurrence readers use, the last.
    static Result<std::string> setMember(std::string text, const std::vector<std::string>& keys,
                                         const std::string& name, const ValueText& value);
    // New text without any member `name` of the object at `keys`; the text
    // itself when there is none.
    static Result<std::string> dropMember(std::string text, const std::vector<std::string>& keys,
                                          const std::string& name);

  private:
    static std::string indented(const std::string& flat, int depth);
};

} // namespace vantorel
