// Home-folder shortening and expansion, and paths named in sentences.
#include "core/PathText.h"

#include "base/MarkedPaths.h"
#include "core/BidiIsolation.h"
#include "core/TextLimits.h"
#include "core/terminal/TypedText.h"
#include "platform/SupportPaths.h"

namespace vantorel {

std::string shortenedWithTilde(const std::string& path) {
    // Home is read on each call; an empty home leaves every path as it is rather than matching
    // everything as an empty prefix would.
    const std::string home = SupportPaths::homeDirectory();
    if (!home.empty() && path.compare(0, home.size(), home) == 0)
        return "~" + path.substr(home.size());
    return path;
}

std::string pathInSentence(const std::string& path, size_t maxCharacters) {
    // The home prefix is replaced first, so the prefix test sees the path exactly as given, before
    // any character is rewritten for display.
    return MarkedPaths::marked(
        BidiIsolation::visibleControls(TypedText::visible(shortenedWithTilde(path))),
        maxCharacters);
}

std::string textOnScreen(std::string_view text) {
    // Called for each marked path with the limit it was marked with; a limit of 0 means the path
    // is not shortened.
    return MarkedPaths::rendered(text, [](std::string_view path, size_t maxCharacters) {
        std::string shown(path);
        if (maxCharacters > 0)
            shown = middleShortenedGraphemes(shown, maxCharacters);
        std::string laidOut = BidiIsolation::isolatePath(shown);
        if (!BidiIsolation::movesText(laidOut))
            return laidOut;
        return std::string(BidiIsolation::kFirstStrongIsolate) + laidOut +
               std::string(BidiIsolation::kPopDirectionalIsolate);
    });
}

std::string expandTilde(const std::string& path) {
    if (path == "~")
        return SupportPaths::homeDirectory();
    // rfind at position 0 is a prefix test, and substr(1) keeps the slash: "~/a" becomes home +
    // "/a"; "~name/..." is left unchanged.
    if (path.rfind("~/", 0) == 0)
        return SupportPaths::homeDirectory() + path.substr(1);
    return path;
}

} // namespace vantorel
