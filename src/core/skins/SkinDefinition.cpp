// Strict decoding of "skin.json" and the validity test of a decoded skin.
#include "core/skins/SkinDefinition.h"

#include <nlohmann/json.hpp>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace vantorel {

namespace {

using nlohmann::json;

// Thrown inside the decoder only; decode() turns it into an error result.
struct DecodeFailure {
    // Holds the text that follows the "skin.json: " prefix in the error that decode returns.
    std::string message;
};

// For the key tags and the expectation "a list of strings", the message reads "tags" is not a list
// of strings, with the key in double quotes.
[[noreturn]] void fail(const std::string& key, const char* expected) {
    throw DecodeFailure{"\"" + key + "\" is not " + expected};
}

// The value of an optional key; null counts as not given.
const json* member(const json& object, const char* key) {
    // A key absent from the object and a key set to null both give null here. So an optional field
    // treats "author": null as not given, and a required one reports it as missing.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<std::string> optString(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    // A value of the wrong type is an error, not a silent absence: "author": 5 makes the whole
    // decode fail.
    if (!v->is_string())
        fail(key, "a string");
    return v->get<std::string>();
}

std::string requiredString(const json& object, const char* key) {
    auto v = optString(object, key);
    // Only missing and null values reach this point. A value of the wrong type has already failed
    // inside optString with the "is not" message.
    if (!v)
        throw DecodeFailure{"\"" + std::string(key) + "\" is missing"};
    return *v;
}

std::optional<double> optNumber(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    // is_number accepts integer and floating values alike, so 12 and 12.5 both come back as
    // doubles.
    if (!v->is_number())
        fail(key, "a number");
    return v->get<double>();
}

std::optional<bool> optBool(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        fail(key, "a boolean");
    return v->get<bool>();
}

std::optional<std::vector<std::string>> optStringList(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        fail(key, "a list of strings");
    std::vector<std::string> out;
    out.reserve(v->size());
    // One non-string element rejects the whole list. The message names the list's key, not the
    // element's position.
    for (const auto& e : *v) {
        if (!e.is_string())
            fail(key, "a list of strings");
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::optional<std::vector<double>> optNumberList(const json& object, const char* key) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_array())
        fail(key, "a list of numbers");
    std::vector<double> out;
    out.reserve(v->size());
    // The same rule as for string lists applies: one non-number element fails the whole key.
    for (const auto& e : *v) {
        if (!e.is_number())
            fail(key, "a list of numbers");
        out.push_back(e.get<double>());
    }
    return out;
}

// Any failure the decoder throws for a nested key propagates, so a bad field deep inside "colors"
// fails the entire skin.
template <typename Record, typename Decoder>
std::optional<Record> optObject(const json& object, const char* key, Decoder decoder) {
    const json* v = member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        fail(key, "an object");
    return decoder(*v);
}

SkinColorPalette decodePalette(const json& object) {
    // Each interface colour name is looked up directly in the given object; a name that is not
    // present stays unset.
    SkinColorPalette palette;
    for (size_t i = 0; i < kInterfaceColorCount; ++i)
        palette.values[i] = optString(object, kInterfaceColorNames[i]);
    return palette;
}

SkinColors decodeColors(const json& object) {
    SkinColors colors;
    colors.mode = optString(object, "mode");
    // The flat palette is read from the same object that holds "mode", "dark" and "light", so
    // top-level colour keys are read alongside the mode sections.
    colors.flat = decodePalette(object);
    colors.dark = optObject<SkinColorPalette>(object, "dark", decodePalette);
    colors.light = optObject<SkinColorPalette>(object, "light", decodePalette);
    return colors;
}

SkinTerminalColors decodeTerminal(const json& object) {
    // Aggregate initialisation fills members in declaration order, so the argument order here, and
    // in the decoders below, must follow the struct's field order.
    return SkinTerminalColors{optString(object, "background"), optString(object, "foreground"),
                              optString(object, "cursor"),     optString(object, "cursorText"),
                              optString(object, "selection"),  optStringList(object, "ansi")};
}

SkinTypography decodeTypography(const json& object) {
    return SkinTypography{optString(object, "terminalFont"), optNumber(object, "terminalFontSize"),
                          optString(object, "uiFont"), optNumber(object, "uiFontSize")};
}

SkinAssets decodeAssets(const json& object) {
    return SkinAssets{
        optString(object, "backgroundImage"),     optNumber(object, "backgroundOpacity"),
        optString(object, "backgroundBlendMode"), optString(object, "borderImage"),
        optString(object, "cursorImage"),         optString(object, "soundOnBell")};
}

SkinEffects decodeEffects(const json& object) {
    return SkinEffects{optBool(object, "scanlines"), optNumber(object, "scanlineOpacity"),
                       optBool(object, "crtCurvature"), optString(object, "glowColor"),
                       optNumber(object, "glowRadius")};
}

SkinChromeAsset decodeChromeAsset(const json& object) {
    // "image" is required. A chrome slot without it fails the decode, and outside the light
    // section that fails the whole skin.
    return SkinChromeAsset{requiredString(object, "image"), optNumberList(object, "capInsets"),
                           optNumber(object, "cornerRadius"), optNumber(object, "height"),
                           optBool(object, "tiling")};
}

ChromeSlots decodeChromeSlots(const json& object) {
    ChromeSlots slots;
    // Slots are looked up by name in index order, so slot i of the result corresponds to
    // kChromeSlotNames[i].
    for (size_t i = 0; i < kChromeSlotCount; ++i)
        slots[i] = optObject<SkinChromeAsset>(object, kChromeSlotNames[i], decodeChromeAsset);
    return slots;
}

SkinChrome decodeChrome(const json& object) {
    SkinChrome chrome;
    chrome.slots = decodeChromeSlots(object);
    // A "light" value that is not an object is ignored without an error, unlike the nested keys
    // read through optObject.
    if (const json* light = member(object, "light"); light && light->is_object()) {
        try {
            chrome.light = decodeChromeSlots(*light);
        } catch (const DecodeFailure&) {
            // Not part of the original format: a broken light section only
            // leaves light mode without chrome.
            chrome.light.reset();
        }
    }
    return chrome;
}

bool isIdCharacter(UChar32 c) {
    if (c == '-')
        return true;
    // u_charType classifies by Unicode general category. Lowercase letters of any script and any
    // decimal digit pass, while uppercase letters, spaces and underscores fail; the hyphen above
    // is the only other character accepted.
    const int8_t type = u_charType(c);
    return type == U_LOWERCASE_LETTER || type == U_DECIMAL_DIGIT_NUMBER;
}

} // namespace

Result<SkinDefinition> SkinDefinition::decode(std::string_view text) {
    // Parsing without exceptions yields a discarded value for malformed text, which is reported
    // before the object check. "[]" parses but then fails as not an object.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded())
        return makeError("skin.json is not JSON");
    if (!root.is_object())
        return makeError("skin.json is not a JSON object");
    try {
        SkinDefinition skin;
        // Keys are decoded in this order and the first failure stops the rest, so a missing "id"
        // is reported even when later keys are also wrong.
        skin.id = requiredString(root, "id");
        skin.name = requiredString(root, "name");
        skin.version = requiredString(root, "version");
        skin.author = optString(root, "author");
        skin.description = optString(root, "description");
        skin.license = optString(root, "license");
        skin.homepage = optString(root, "homepage");
        skin.preview = optString(root, "preview");
        // Keys this decoder does not read are ignored, not rejected.
        skin.tags = optStringList(root, "tags");
        skin.minVantorelVersion = optString(root, "minVantorelVersion");
        skin.colors = optObject<SkinColors>(root, "colors", decodeColors);
        skin.terminal = optObject<SkinTerminalColors>(root, "terminal", decodeTerminal);
        skin.typography = optObject<SkinTypography>(root, "typography", decodeTypography);
        skin.assets = optObject<SkinAssets>(root, "assets", decodeAssets);
        skin.effects = optObject<SkinEffects>(root, "effects", decodeEffects);
        skin.chrome = optObject<SkinChrome>(root, "chrome", decodeChrome);
        skin.sessionColors = optStringList(root, "sessionColors");
        return skin;
    } catch (const DecodeFailure& failure) {
        // The message gets the file prefix, for example: skin.json: "version" is missing.
        return makeError("skin.json: " + failure.message);
    }
}

bool SkinDefinition::isValid() const {
    // Decoding accepts empty strings for required keys; an empty name or version is turned down
    // only here.
    if (name.empty() || version.empty())
        return false;
    // A palette with any count other than 16 is invalid; a skin without a palette passes this
    // check.
    if (terminal && terminal->ansi && terminal->ansi->size() != 16)
        return false;
    // Checks the raw bytes first. Because '-' is a single ASCII byte, the front and back bytes are
    // enough to catch a leading or trailing hyphen.
    if (id.empty() || id.front() == '-' || id.back() == '-')
        return false;
    const auto* s = reinterpret_cast<const uint8_t*>(id.data());
    const auto length = static_cast<int32_t>(id.size());
    int32_t scalars = 0;
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        // U8_NEXT moves i past one code point and sets c negative for an ill-formed sequence,
        // which makes the id invalid.
        U8_NEXT(s, i, length, c);
        if (c < 0 || !isIdCharacter(c))
            return false;
        ++scalars;
    }
    // Counts code points, not bytes: "é" is two bytes but one scalar and fails, while "a1" and
    // "a-b" pass.
    return scalars >= 2;
}

} // namespace vantorel
