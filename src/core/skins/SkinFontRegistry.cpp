// Application fonts through fontconfig, followed by a Pango font-map refresh.
#include "core/skins/SkinFontRegistry.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sys/stat.h>

namespace vantorel {

namespace {

// Files registered by this process; fontconfig would add a file twice.
std::set<std::string>& registeredFiles() {
    // A function-local static, so registrations outlive each call and last for the process; only
    // unregisterAll empties it.
    static std::set<std::string> files;
    return files;
}

// Compares the text after the last dot, lowercased: "Mono.TTF" passes, while "Mono" or "Mono." (an
// empty extension) fail.
bool hasFontExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == "ttf" || ext == "otf" || ext == "woff";
}

// Pango caches the font list it got from fontconfig; GTK draws with the
// default Cairo font map of the main thread.
void refreshPango() {
    // Only a fontconfig-backed font map is told to reload; any other map type is left untouched.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map))
        pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
}

std::optional<std::string> familyMatching(const char* property, const std::string& name) {
    // A pattern holding just the one property, listed against the current configuration (null), so
    // registered application fonts match as well as system ones.
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    FcPatternDestroy);
    FcPatternAddString(pattern.get(), property, reinterpret_cast<const FcChar8*>(name.c_str()));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), FcFontSetDestroy);
    if (!fonts)
        return std::nullopt;
    // The first listed font that carries a family wins; the order is fontconfig's.
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            return std::string(reinterpret_cast<const char*>(family));
    }
    return std::nullopt;
}

} // namespace

std::optional<std::vector<std::string>> SkinFontRegistry::registerFonts(const std::string& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec)
        return std::nullopt;
    std::vector<std::string> names;
    // Listing stops at the first iteration error but keeps the names read so far.
    for (std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Sorted so registration order does not depend on how the file system lists the folder.
    std::sort(names.begin(), names.end());
    std::vector<std::string> added;

    for (const auto& name : names) {
        if (!hasFontExtension(name))
            continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        // A FIFO named like a font would block the font loader: plain files only.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            static_cast<unsigned long long>(st.st_size) > kMaxFontFileBytes)
            continue;
        // The duplicate check compares this exact path string.
        if (registeredFiles().count(path))
            continue;
        // A file fontconfig refuses is not recorded, so a later call tries it again.
        if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
            continue;
        registeredFiles().insert(path);
        added.push_back(path);
    }
    // An empty vector, as opposed to nullopt, means the folder was listed but nothing new was
    // added; Pango is then left alone.
    if (!added.empty())
        refreshPango();
    return added;
}

void SkinFontRegistry::unregisterAll() {
    if (registeredFiles().empty())
        return;
    // Clears every application font of the default configuration at once.
    FcConfigAppFontClear(nullptr);
    registeredFiles().clear();
    refreshPango();
}

std::optional<std::string> SkinFontRegistry::familyForName(const std::string& name) {
    if (name.empty())
        return std::nullopt;
    // Tried in this order: a name known only as a PostScript name is found on the third pass.
    for (const char* property : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME}) {
        if (auto family = familyMatching(property, name))
            return family;
    }
    return std::nullopt;
}

} // namespace vantorel
