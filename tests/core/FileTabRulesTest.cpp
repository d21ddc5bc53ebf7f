/*
 * Checks the rules that turn a path into tab decisions: quoting a path for typing into a shell,
 * finding text files by their lower-cased extension, choosing the tab kind for a document, and
 * resolving an open request to the file it names. Each test is a table of inputs and expected
 * results run through one static FileTabRules function. Only the open-request test needs TempHome,
 * because its answers are paths under the home folder.
 */
#include "core/FileTabRules.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

using namespace vantorel;

TEST(FileTabRules, ShellQuotingKeepsSafePathsAndQuotesTheRest) {
    // Paths made only of the characters seen in the third case stay bare; any other path is
    // wrapped in single quotes, and each single quote inside becomes '\'' (close, escaped quote,
    // reopen). A leading ~, % or = is quoted, yet % and = later in a word, as in a%b=c, are not. A
    // backslash before a quote is kept inside the quotes, so it cannot escape the closing one.
    const std::pair<std::string, std::string> cases[] = {
        {"/tmp/a.txt", "/tmp/a.txt"},
        {"/Users/me/My Notes.txt", "'/Users/me/My Notes.txt'"},
        {"/a/b@c%d+e=f:g,h.i-j_k/L9", "/a/b@c%d+e=f:g,h.i-j_k/L9"},
        {"/tmp/it's", "'/tmp/it'\\''s'"},
        {"/tmp/$(rm -rf ~)", "'/tmp/$(rm -rf ~)'"},
        {"/tmp/a;b", "'/tmp/a;b'"},
        {"/tmp/\xc3\xa9t\xc3\xa9", "'/tmp/\xc3\xa9t\xc3\xa9'"},
        {"~/x", "'~/x'"},
        {"%self", "'%self'"},
        {"=ls", "'=ls'"},
        {"a%b=c", "a%b=c"},
        {"/tmp/x\\';touch PWNED;#", "'/tmp/x'\\\\\\'';touch PWNED;#'"},
    };
    for (const auto& [path, quoted] : cases)
        EXPECT_EQ(FileTabRules::shellQuoted(path), quoted) << path;
}

TEST(FileTabRules, TextFilesAreKnownByTheirLowerCasedExtension) {
    // Only the extension of the last component counts, so a .md folder earlier in the path does
    // not make a text file. Makefile, a name ending in a dot and a bare md have none, while the
    // dotfiles .gitignore and .env count as text.
    const std::pair<std::string, bool> cases[] = {
        {"/p/README.md", true},  {"/p/notes.MD", true},   {"/p/a.Markdown", true},
        {"/p/.gitignore", true}, {"/p/.env", true},       {"/p/run.log", true},
        {"/p/app.swift", true},  {"/p/photo.png", false}, {"/p/Makefile", false},
        {"/p/trailing.", false}, {"/p/md", false},        {"/p.md/binary", false},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(FileTabRules::isTextFile(path), text) << path;
    // Pins the list's length, so an extension added or dropped shows up here as well as in the
    // cases above.
    EXPECT_EQ(FileTabRules::kTextExtensions.size(), 22u);
}

TEST(FileTabRules, DocumentTabsOpenTheFileWhereItLies) {
    EXPECT_EQ(FileTabRules::documentTab("/x/data.JSON"),
              TabKind::json("data.JSON", "/x/data.JSON"));
    EXPECT_EQ(FileTabRules::documentTab("/x/notes.MD"),
              TabKind::markdown("notes.MD", "/x/notes.MD"));
    // A .JSON path of any case opens as JSON, and every other path, even an image, falls back to
    // markdown; both keep the full path given.
    EXPECT_EQ(FileTabRules::documentTab("/x/photo.png"),
              TabKind::markdown("photo.png", "/x/photo.png"));
}

TEST(FileTabRules, OpenRequestsNameTheRealSettingsFiles) {
    test::TempHome home;
    const std::string support = home.file(".local/share/dev.vantorel");
    struct Case {
        std::string request;
        TabKind kind;
        bool writesConfig;
    } cases[] = {
        {"config.json", TabKind::json("config.json", support + "/config.json"), true},
        {"~/.claude.json", TabKind::json(".claude.json", home.file(".claude.json")), false},
        {"~/.claude/settings.json",
         TabKind::json("settings.json", home.file(".claude/settings.json")), false},
        {"/tmp/x/config.json", TabKind::json("config.json", "/tmp/x/config.json"), false},
        {"Config.json", TabKind::json("Config.json", "Config.json"), false},
    };
    // Only the bare name config.json means the configuration in the support folder, and only it
    // writes the default file. The two ~ forms expand to the home folder. Another folder's
    // config.json, or a name cased differently, is taken as given.
    for (const auto& c : cases) {
        const auto request = FileTabRules::openRequest(c.request);
        EXPECT_EQ(request.kind, c.kind) << c.request;
        EXPECT_EQ(request.kind.filePath, c.kind.filePath) << c.request;
        EXPECT_EQ(request.writesDefaultConfig, c.writesConfig) << c.request;
    }
}
