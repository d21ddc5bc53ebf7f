// Where a document tab's file lies and which new names a rename accepts.
#pragma once

#include "models/TabKind.h"

#include <string>

namespace vantorel {

class DocumentNaming {
  public:
    static constexpr const char* kUntitledName = "untitled.md";

    // The name with every ".." and then every "/" removed, plain substring
    // removal from the left; "untitled.md" when nothing is left.
    static std::string sanitizedFilename(const std::string& filename);
    // The folder with the name appended as one component.
    static std::string appendComponent(const std::string& folder, const std::string& name);
    // The tab's own path when it carries an absolute one, else the sanitised name in the
    // session's folder.
    static std::string documentPath(const TabKind& kind, const std::string& workingDirectory);

    enum class RenameCheck {
        unchanged, // empty or the current name: leave rename mode only
        unsafe,    // "..", "/" or a leading "~": refused and logged
        allowed,
    };
    // The name is judged exactly as typed: blanks are kept.
    static RenameCheck checkRename(const std::string& newName, const std::string& currentName);

    // The text a new document starts with: a heading for Markdown, an empty
    // object for JSON (both count as untouched when the tab closes).
    static std::string initialText(const TabKind& kind);
};

} // namespace vantorel
