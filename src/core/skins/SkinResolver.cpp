// Colour parsing, palette choice, defaults and chrome loading of a skin.
#include "core/skins/SkinResolver.h"

#include "base/VRLog.h"
#include "core/skins/ChromeImageCache.h"
#include "platform/FileIO.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vantorel {

namespace {

// parseColor and parseNSColor both test for this prefix, and parseRgba skips exactly its length,
// so all three depend on it.
constexpr std::string_view kRgbaPrefix = "rgba(";

double clampUnit(double v) {
    return std::clamp(v, 0.0, 1.0);
}

// Whole-text number as a floating-point parse reads one: an optional sign,
// then decimal or "0x" hexadecimal digits. Infinities and NaN do not count
// as colour channels.
std::optional<double> parseFinite(std::string_view text) {
    // from_chars accepts neither a plus sign nor a "0x" prefix, so both are stripped here and the
    // sign is put back at the end; "-0x1.8p1" gives -3.
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '+' || text.front() == '-'))
        text.remove_prefix(1);
    auto format = std::chars_format::general;
    // A size above two keeps a bare "0x" out of hex mode; the general parse then stops at the 'x'
    // and the text is rejected as not wholly consumed.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        format = std::chars_format::hex;
    }
    // One sign only: the number proper must not bring its own.
    if (text.empty() || text.front() == '+' || text.front() == '-')
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, format);
    // Rejects a failed or out-of-range parse, trailing text such as "1px", and a result like "inf"
    // that is not finite.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

// Only spaces and tabs count as blanks, so a piece holding a newline still fails parseFinite.
std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::optional<RGBA> parseRgba(std::string_view text) {
    // Precondition: text begins with the prefix, which both callers check; the rest still carries
    // the closing character.
    std::string_view body = text.substr(kRgbaPrefix.size());
    // The closing character is dropped whatever it is; a multi-byte one whole.
    if (!body.empty()) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls on the last
        // character's lead byte; "rgba(1,2,3,4)" leaves "1,2,3,4".
        size_t cut = body.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(body[cut]) & 0xC0) == 0x80)
            --cut;
        body = body.substr(0, cut);
    }
    double channels[4];
    int found = 0;
    // Stops after four values, so any further pieces are never looked at.
    while (found < 4 && !body.empty()) {
        const size_t comma = body.find(',');
        const std::string_view piece = body.substr(0, comma);
        body = comma == std::string_view::npos ? std::string_view{} : body.substr(comma + 1);
        // Empty pieces from doubled or trailing commas are skipped, not counted: "1,,2,3,4" still
        // gives four channels.
        if (piece.empty())
            continue;
        const auto value = parseFinite(trimBlanks(piece));
        // One piece that is not a number fails the whole text.
        if (!value)
            return std::nullopt;
        channels[found++] = *value;
    }
    if (found < 4)
        return std::nullopt;
    double r = channels[0], g = channels[1], b = channels[2];
    // Any colour channel above 1 moves all three to a 0 to 255 scale, while alpha is never
    // rescaled: "rgba(255, 128, 0, 0.5)" gives 1, about 0.502, 0 and 0.5, but "rgba(1, 0.5, 0, 2)"
    // keeps red at 1 and clamps alpha to 1.
    if (std::max({r, g, b}) > 1) {
        r /= 255;
        g /= 255;
        b /= 255;
    }
    // The final clamp raises negatives to 0 and caps channels beyond 255 at 1.
    return RGBA{clampUnit(r), clampUnit(g), clampUnit(b), clampUnit(channels[3])};
}

// A finite number, or the fallback; then limited to [low, high].
double bounded(const std::optional<double>& v, double fallback, double low, double high) {
    // Infinite and NaN values are screened here too, and either way the fallback comes back as
    // given, without clamping.
    if (!v || !std::isfinite(*v))
        return fallback;
    return std::clamp(*v, low, high);
}

// Up to maxBytes from the start of a regular file.
std::string filePrefix(const std::string& path, size_t maxBytes) {
    // The buffer is sized up front and shrunk to what was read; a file that cannot be opened gives
    // an empty string.
    std::string bytes(maxBytes, '\0');
    // O_NONBLOCK keeps open from waiting for a writer should the path be a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    size_t got = 0;
    while (got < maxBytes) {
        const ssize_t n = ::read(fd, bytes.data() + got, maxBytes - got);
        // Zero means end of file and a negative result a read error; either ends the loop with the
        // bytes gathered so far.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::optional<std::string> realPath(const std::string& path) {
    // realpath fills a PATH_MAX buffer and fails when a component does not exist or cannot be
    // resolved.
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

// Two opposite bands may not together exceed the image's extent.
void fitBands(double& first, double& second, double extent) {
    // The first band wins: with extent 100, first 80 and second 50, the second becomes min(50, 20)
    // = 20.
    first = std::min(first, extent);
    second = std::min(second, extent - first);
}

} // namespace

RGBA SkinResolver::parseColor(std::string_view text) {
    // The prefix is tested before '#' is removed, so "#rgba(...)" goes down the hex path.
    if (text.starts_with(kRgbaPrefix))
        return parseNSColor(text);
    std::string withoutHashes(text);
    // Every '#' is erased, not only a leading one.
    std::erase(withoutHashes, '#');
    return colorFromHex(withoutHashes);
}

RGBA SkinResolver::parseNSColor(std::string_view text) {
    if (text.starts_with(kRgbaPrefix))
        return parseRgba(text).value_or(RGBA{1, 1, 1, 1});
    const std::string_view trimmed = trimToAlphanumerics(text);
    const uint64_t value = scanHexPrefix(trimmed);
    auto byte = [value](int shift) { return static_cast<double>((value >> shift) & 0xff) / 255; };
    // Eight characters after trimming take byte(24) as red down to byte(0) as alpha; any other
    // length reads the low three bytes as red, green and blue with full alpha.
    if (trimmed.size() == 8)
        return RGBA{byte(24), byte(16), byte(8), byte(0)};
    return RGBA{byte(16), byte(8), byte(0), 1};
}

SkinColorPalette SkinResolver::colorPalette(const std::optional<SkinColors>& colors, bool isDark) {
    if (!colors)
        return {};
    // Any mode other than "dual" uses the flat palette alone in both light and dark.
    if (colors->mode != "dual")
        return colors->flat;
    const auto& chosen = isDark ? colors->dark : colors->light;
    // Dual starts from the flat palette and overlays only the entries the chosen mode gives, so a
    // dark palette missing one colour keeps the flat one; with no palette for the mode the flat
    // one is used whole.
    SkinColorPalette palette = colors->flat;
    if (chosen) {
        for (size_t i = 0; i < kInterfaceColorCount; ++i)
            if (chosen->values[i])
                palette.values[i] = chosen->values[i];
    }
    return palette;
}

std::optional<std::string> SkinResolver::validateAssetPath(const std::optional<std::string>& path) {
    if (!path || path->empty())
        return std::nullopt;
    // Refuses any ".." substring, even inside a name like "a..b.png", and paths starting with '/'
    // or '~'.
    if (path->find("..") != std::string::npos || path->front() == '/' || path->front() == '~')
        return std::nullopt;
    return path;
}

std::shared_ptr<const ChromeImage> SkinResolver::ImageCache::load(const std::string& realFile) {
    // A file already tried in this resolution returns its earlier result, null included, so a
    // failure is not retried and an image is not charged twice.
    if (const auto it = images_.find(realFile); it != images_.end())
        return it->second;
    // The entry is inserted empty before any loading, so each early return hands back the null
    // that the lookup above then reuses; std::map references stay valid as other keys are added.
    auto& entry = images_[realFile];
    const auto stamp = ChromeImageCache::stampOf(realFile);
    // Without a stamp, neither the refusal list nor the shared cache is consulted and the slot
    // gets null.
    if (!stamp)
        return entry;
    auto& shared = ChromeImageCache::shared();
    // Refusals are keyed by path and stamp, so a file that changes is tried again.
    if (shared.isRefused(realFile, *stamp))
        return entry;
    std::shared_ptr<const ChromeImage> image = shared.find(realFile, *stamp);
    if (!image) {
        // A file that cannot be read or decoded stays refused until it
        // changes: every later resolution would only fail again.
        auto refuse = [&](const std::string& why) {
            // Logged only when storeRefusal reports true.
            if (shared.storeRefusal(realFile, *stamp))
                VRLog::info("Skin image " + realFile + " refused: " + why);
        };
        auto bytes = FileIO::readRegularFile(realFile, kMaxChromeImageBytes);
        if (!bytes) {
            refuse(bytes.error());
            return entry;
        }
        // An image that is fine by itself but no longer fits what this skin
        // has left is not decoded, and not held against the file.
        const auto declared = ChromeImage::declaredSize(*bytes);
        // Only a declared size within the per-image limits is weighed against the remaining budget
        // here; any other header goes on to decode, whose failure is refused.
        if (declared && declared->width <= kMaxChromeImagePixels &&
            declared->height <= kMaxChromeImagePixels &&
            uint64_t{declared->width} * declared->height > remainingPixels_)
            return entry;
        auto decoded = ChromeImage::decode(*bytes, kMaxChromeImagePixels, remainingPixels_);
        if (!decoded) {
            refuse(decoded.error());
            return entry;
        }
        decoded->sourcePath = realFile;
        image = std::make_shared<const ChromeImage>(std::move(*decoded));
        // Kept in the process-wide cache so later resolutions, and pixelsToDecode, find it without
        // decoding again.
        shared.store(realFile, *stamp, image);
    }
    // Decoded once or found, the image counts against this skin's budget.
    const uint64_t pixels = static_cast<uint64_t>(image->width) * image->height;
    // With the default budget of 16,777,216 pixels, two 4096×2048 images (8,388,608 each) fit and
    // a third distinct one gets null.
    if (pixels > remainingPixels_)
        return entry;
    remainingPixels_ -= pixels;
    // Only an image that was charged is kept in the entry, so further slots naming the same file
    // share it without paying again.
    entry = std::move(image);
    return entry;
}

std::optional<std::string> SkinResolver::chromeFile(const std::optional<SkinChromeAsset>& asset,
                                                    const std::string& folder) {
    if (!asset)
        return std::nullopt;
    const auto relative = validateAssetPath(asset->image);
    if (!relative)
        return std::nullopt;
    const std::string file = folder + "/" + *relative;

    // The file itself must be a plain file of bounded size, not a link, a
    // FIFO or a device: reading those could leave the folder or block.
    struct stat st {};
    // lstat does not follow a final symbolic link, so a linked file fails here; links in earlier
    // components are caught by the containment test below.
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > kMaxChromeImageBytes)
        return std::nullopt;
    // Resolved paths, so a linked subfolder cannot lead out of the skin.
    const auto realFolder = realPath(folder);
    const auto realFile = realPath(file);
    // The added "/" keeps a sibling with the same prefix out: with folder "/skins/a",
    // "/skins/ab/x.png" fails, as does the folder itself.
    if (!realFolder || !realFile || !realFile->starts_with(*realFolder + "/"))
        return std::nullopt;
    return realFile;
}

uint64_t SkinResolver::pixelsToDecode(const std::optional<SkinDefinition>& skin, bool isDark,
                                      const std::optional<std::string>& skinDirectory) {
    // No skin or no folder means no chrome is loaded, as in resolve.
    if (!skin || !skinDirectory)
        return 0;
    const ChromeSlots* slots = chromeForMode(*skin, isDark);
    if (!slots)
        return 0;
    // A set, so a file named by several slots counts once, just as ImageCache decodes it once.
    std::set<std::string> files;
    for (const auto& asset : *slots)
        if (auto file = chromeFile(asset, *skinDirectory))
            files.insert(std::move(*file));
    uint64_t pixels = 0;
    auto& shared = ChromeImageCache::shared();
    for (const auto& file : files) {
        const auto stamp = ChromeImageCache::stampOf(file);
        // Files that would not be decoded are not counted: those without a stamp, refused ones,
        // and those already in the shared cache.
        if (!stamp || shared.isRefused(file, *stamp) || shared.find(file, *stamp))
            continue;
        // The header is at the front: a prefix tells the size. An image
        // whose size it does not tell counts as the largest there may be;
        // one whose size is refused is refused by its header, undecoded.
        const auto size = ChromeImage::declaredSize(filePrefix(file, kHeaderBytes));
        if (!size)
            pixels += kMaxChromePixelsPerSkin;
        else if (size->width <= kMaxChromeImagePixels && size->height <= kMaxChromeImagePixels)
            pixels += uint64_t{size->width} * size->height;
    }
    return pixels;
}

std::optional<ResolvedChromeAsset>
SkinResolver::loadChromeAsset(const std::optional<SkinChromeAsset>& asset,
                              const std::string& folder, ImageCache* cache) {
    const auto realFile = chromeFile(asset, folder);
    if (!realFile)
        return std::nullopt;

    // Used only without a cache given: the asset then has the full default budget to itself.
    ImageCache ownCache;
    auto image = (cache ? cache : &ownCache)->load(*realFile);
    if (!image)
        return std::nullopt;

    ResolvedChromeAsset out;
    const double width = image->width;
    const double height = image->height;
    // Insets count only when exactly four are given, ordered top, leading, bottom, trailing; a
    // missing or non-finite one becomes 0 and each is clamped to the image's height or width.
    if (asset->capInsets && asset->capInsets->size() == 4) {
        const auto& v = *asset->capInsets;
        const double top = bounded(v[0], 0, 0, height), leading = bounded(v[1], 0, 0, width);
        double bottom = bounded(v[2], 0, 0, height), trailing = bounded(v[3], 0, 0, width);
        out.capInsets = {top, leading, bottom, trailing};
        // Opposite pairs are then fitted: in an image 100 high, top 80 and bottom 50 become 80 and
        // 20.
        fitBands(out.capInsets.top, out.capInsets.bottom, height);
        fitBands(out.capInsets.leading, out.capInsets.trailing, width);
    }
    out.image = std::move(image);
    out.cornerRadius = bounded(asset->cornerRadius, 0, 0, kMaxChromeImagePixels);
    // The height stays unset when absent or not finite, with no fallback value.
    if (asset->height && std::isfinite(*asset->height))
        out.height = std::clamp(*asset->height, 0.0, double{kMaxChromeImagePixels});
    out.tiling = asset->tiling.value_or(false);
    return out;
}

std::optional<ResolvedChrome> SkinResolver::resolveChrome(const ChromeSlots& slots,
                                                          const std::string& folder) {
    ResolvedChrome out;
    ImageCache cache;
    bool any = false;
    for (size_t i = 0; i < kChromeSlotCount; ++i) {
        // One cache spans all slots and spends its budget in slot order, so an earlier slot's
        // image can crowd out a later one.
        out.slots[i] = loadChromeAsset(slots[i], folder, &cache);
        // One loaded slot is enough for the chrome to be present; the others stay absent.
        any = any || out.slots[i].has_value();
    }
    if (!any)
        return std::nullopt;
    return out;
}

const ChromeSlots* SkinResolver::chromeForMode(const SkinDefinition& skin, bool isDark) {
    if (!skin.chrome)
        return nullptr;
    if (isDark)
        return &skin.chrome->slots;
    if (skin.chrome->light)
        return &*skin.chrome->light;
    // A dual skin without light chrome has none in light mode, while a single-palette skin reuses
    // its main slots.
    const bool twoPalettes = skin.colors && skin.colors->mode == "dual";
    return twoPalettes ? nullptr : &skin.chrome->slots;
}

ResolvedSkin SkinResolver::resolve(const std::optional<SkinDefinition>& skin, bool isDark,
                                   const std::optional<std::string>& skinDirectory) {
    ResolvedSkin r = ResolvedSkin::builtinDefault(isDark);
    if (!skin)
        return r;
    r.id = skin->id;
    r.name = skin->name;
    r.skinDirectory = skinDirectory;

    const SkinColorPalette palette = colorPalette(skin->colors, isDark);
    for (size_t i = 0; i < kInterfaceColorCount; ++i) {
        // Only given entries override the built-in colour; the member pointer maps each index to
        // its field.
        if (palette.values[i])
            r.*ResolvedSkin::interfaceColorMember(static_cast<InterfaceColor>(i)) =
                parseColor(*palette.values[i]);
    }

    if (const auto& t = skin->terminal) {
        // The built-in palette was chosen for the built-in background; a skin
        // with a background of its own and no palette leaves the terminal's.
        if (t->background) {
            r.termBg = parseNSColor(*t->background);
            // Cleared here and set again below when sixteen colours are given, so the ansi step
            // must stay after this one.
            r.termAnsi.reset();
        }
        if (t->foreground)
            r.termFg = parseNSColor(*t->foreground);
        if (t->cursor)
            r.termCursor = parseNSColor(*t->cursor);
        if (t->cursorText)
            r.termCursorText = parseNSColor(*t->cursorText);
        if (t->selection)
            r.termSelection = parseNSColor(*t->selection);
        // Any count other than sixteen leaves the built-in palette, or none when a background was
        // given.
        if (t->ansi && t->ansi->size() == 16) {
            r.termAnsi.emplace();
            for (const auto& c : *t->ansi)
                r.termAnsi->push_back(parseNSColor(c));
        }
    }

    if (const auto& t = skin->typography) {
        // Assigned whenever a typography block is present, whatever terminalFont holds.
        r.terminalFontName = t->terminalFont;
        // A size outside 4 to 144 leaves the built-in size.
        if (t->terminalFontSize && std::isfinite(*t->terminalFontSize) &&
            *t->terminalFontSize >= kMinFontSize && *t->terminalFontSize <= kMaxFontSize)
            r.terminalFontSize = t->terminalFontSize;
    }

    if (skin->sessionColors && !skin->sessionColors->empty()) {
        // An empty list keeps the built-in colours; a longer one is cut to its first 50.
        const size_t count = std::min(skin->sessionColors->size(), kMaxSessionColors);
        r.sessionColors.clear();
        for (size_t i = 0; i < count; ++i)
            r.sessionColors.push_back(parseColor((*skin->sessionColors)[i]));
    }

    if (const auto& e = skin->effects) {
        // With an effects block present, missing fields take these defaults, not the built-in
        // theme's: scanlines and curvature off, scanline opacity 0.06, glow radius 0.
        r.scanlines = e->scanlines.value_or(false);
        r.scanlineOpacity = bounded(e->scanlineOpacity, kDefaultScanlineOpacity, 0, 1);
        r.crtCurvature = e->crtCurvature.value_or(false);
        if (e->glowColor)
            r.glowColor = parseNSColor(*e->glowColor);
        r.glowRadius = bounded(e->glowRadius, 0, 0, kMaxChromeImagePixels);
    }

    if (const auto& a = skin->assets) {
        // Background and bell paths are only checked by validateAssetPath; unlike chrome, they are
        // not resolved against the folder here.
        r.backgroundImagePath = validateAssetPath(a->backgroundImage);
        r.backgroundOpacity = bounded(a->backgroundOpacity, kDefaultBackgroundOpacity, 0, 1);
        r.backgroundBlendMode = a->backgroundBlendMode.value_or(kDefaultBlendMode);
        r.soundOnBellPath = validateAssetPath(a->soundOnBell);
    }

    const ChromeSlots* chrome = chromeForMode(*skin, isDark);
    // Chrome needs both a slot set for the mode and the folder.
    if (chrome && skinDirectory)
        r.chrome = resolveChrome(*chrome, *skinDirectory);
    return r;
}

} // namespace vantorel
