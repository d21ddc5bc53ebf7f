// What a tab shows; documents carry their file name and absolute path.
#pragma once

#include "models/ConfigEditorTarget.h"

#include <string>

namespace vantorel {

struct TabKind {
    enum class Case { markdown, json, configEditor, terminal, claudeCode, mcpConfig };

    Case kase = Case::terminal;
    // markdown and json: the file's name as shown, and where the file lies.
    // The path is empty for a name not yet tied to a folder.
    std::string filename;
    std::string filePath;
    ConfigEditorTarget target = ConfigEditorTarget::vantorel; // configEditor only

    static TabKind markdown(std::string filename, std::string filePath = {});
    static TabKind json(std::string filename, std::string filePath = {});
    static TabKind configEditor(ConfigEditorTarget target);
    static TabKind terminal() { return TabKind{}; }
    static TabKind claudeCode();
    static TabKind mcpConfig();

    bool isDocument() const { return kase == Case::markdown || kase == Case::json; }
    bool isTerminalLike() const { return kase == Case::terminal || kase == Case::claudeCode; }
    std::string icon() const;

    // Same case with equal payloads; names compare exactly, case-sensitively.
    friend bool operator==(const TabKind& a, const TabKind& b);
};

} // namespace vantorel
