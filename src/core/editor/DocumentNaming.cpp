// Document paths and rename checks.
#include "core/editor/DocumentNaming.h"

namespace vantorel {

namespace {
// Scans left to right and copies the text between non-overlapping matches. The joined result is
// not searched again.
std::string removeAll(std::string text, const std::string& part) {
    std::string out;
    size_t from = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
        out.append(text, from, at - from);
        from = at + part.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}
} // namespace

std::string DocumentNaming::sanitizedFilename(const std::string& filename) {
    // ".." goes first, then "/". "../notes.md" becomes "/notes.md" and then "notes.md". An empty
    // name or a lone "/" leaves nothing, which gives kUntitledName.
    std::string name = removeAll(removeAll(filename, ".."), "/");
    return name.empty() ? kUntitledName : name;
}

std::string DocumentNaming::appendComponent(const std::string& folder, const std::string& name) {
    // An empty folder also takes this path and gives "/name".
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string DocumentNaming::documentPath(const TabKind& kind, const std::string& workingDirectory) {
    // A relative path would resolve against wherever the process happens to
    // run: such a tab falls back to its name in the session's folder.
    if (!kind.filePath.empty() && kind.filePath.front() == '/')
        return kind.filePath;
    return appendComponent(workingDirectory, sanitizedFilename(kind.filename));
}

DocumentNaming::RenameCheck DocumentNaming::checkRename(const std::string& newName,
                                                        const std::string& currentName) {
    // The empty check comes first, so front() below always has a character.
    if (newName.empty() || newName == currentName)
        return RenameCheck::unchanged;
    // "a..b" is refused too, because any ".." anywhere counts.
    if (newName.find("..") != std::string::npos || newName.find('/') != std::string::npos ||
        newName.front() == '~')
        return RenameCheck::unsafe;
    return RenameCheck::allowed;
}

std::string DocumentNaming::initialText(const TabKind& kind) {
    // Every kind other than json gets the Markdown heading.
    if (kind.kase == TabKind::Case::json)
        return "{\n}\n";
    return "# " + kind.filename + "\n\n";
}

} // namespace vantorel
