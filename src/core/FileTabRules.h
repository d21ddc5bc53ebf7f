// How files become document tabs and how dropped paths are typed into a shell.
#pragma once

#include "models/TabKind.h"

#include <array>
#include <string>
#include <string_view>

namespace vantorel {

class FileTabRules {
  public:
    // Extensions a drop opens as a document tab (compared lower-cased).
    static constexpr std::array<std::string_view, 22> kTextExtensions{
        "md",    "markdown", "txt",  "json", "html",      "css",  "js",  "ts",
        "swift", "py",       "rb",   "yml",  "yaml",      "toml", "xml", "csv",
        "sh",    "zsh",      "bash", "env",  "gitignore", "log"};

    // The last path component, ignoring trailing slashes.
    static std::string lastPathComponent(const std::string& path);
    // The text after the last full stop of the last component, lower-cased;
    // ".env" has the extension "env", "Makefile" and "a." have none.
    static std::string lowercasedExtension(const std::string& path);
    static bool isTextFile(const std::string& path);

    // A JSON tab for ".json" files, a Markdown tab for everything else,
    // named by the last component and tied to the file where it lies.
    static TabKind documentTab(const std::string& path);

    // The tab for a "vantorelOpenFile" request. The three settings names open
    // the real files they stand for; any other path opens that file itself.
    struct OpenRequest {
        TabKind kind;
        bool writesDefaultConfig = false; // the exact request "config.json"
    };
    static OpenRequest openRequest(const std::string& path);

    // The path as one shell word: unchanged when made only of characters no
    // shell expands, else quoted so that POSIX shells and fish alike read it
    // back literally (ShellLaunch::shellEscaped).
    static std::string shellQuoted(const std::string& path);
};

} // namespace vantorel
