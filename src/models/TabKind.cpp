// Tab kinds, their icons and equality, and the settings-target labels.
#include "models/TabKind.h"

namespace vantorel {

// The return after the switch is reached only for a value outside the three enumerators, and it
// gives an empty label.
std::string label(ConfigEditorTarget target) {
    switch (target) {
    case ConfigEditorTarget::vantorel:
        return "Vantorel Settings";
    case ConfigEditorTarget::claudeGlobal:
        return "Claude Settings";
    case ConfigEditorTarget::claudeProject:
        return "Project Settings";
    }
    return {};
}

// claudeGlobal's symbol is the same "sparkles" that TabKind::icon gives a Claude Code tab.
std::string icon(ConfigEditorTarget target) {
    switch (target) {
    case ConfigEditorTarget::vantorel:
        return "gearshape";
    case ConfigEditorTarget::claudeGlobal:
        return "sparkles";
    case ConfigEditorTarget::claudeProject:
        return "doc.badge.gearshape";
    }
    return {};
}

TabKind TabKind::markdown(std::string filename, std::string filePath) {
    TabKind k;
    k.kase = Case::markdown;
    k.filename = std::move(filename);
    k.filePath = std::move(filePath);
    return k;
}

// Built through markdown and then relabelled, so both document kinds fill the same name and path
// fields.
TabKind TabKind::json(std::string filename, std::string filePath) {
    TabKind k = markdown(std::move(filename), std::move(filePath));
    k.kase = Case::json;
    return k;
}

// Only target is set, and the name and path stay empty. Equality compares target alone for this
// case.
TabKind TabKind::configEditor(ConfigEditorTarget target) {
    TabKind k;
    k.kase = Case::configEditor;
    k.target = target;
    return k;
}

TabKind TabKind::claudeCode() {
    TabKind k;
    k.kase = Case::claudeCode;
    return k;
}

TabKind TabKind::mcpConfig() {
    TabKind k;
    k.kase = Case::mcpConfig;
    return k;
}

std::string TabKind::icon() const {
    switch (kase) {
    case Case::markdown:
        return "doc.text";
    case Case::json:
        return "curlybraces";
    case Case::configEditor:
        // Qualified because the member icon() hides the free icon(ConfigEditorTarget) inside the
        // class.
        return vantorel::icon(target);
    case Case::terminal:
        return "apple.terminal";
    case Case::claudeCode:
        return "sparkles";
    case Case::mcpConfig:
        return "server.rack";
    }
    return {};
}

// Payloads are compared only for the cases that use them. Two terminal, claudeCode or mcpConfig
// kinds are always equal, and two configEditor kinds with the same target are equal whatever their
// file fields hold.
bool operator==(const TabKind& a, const TabKind& b) {
    if (a.kase != b.kase)
        return false;
    switch (a.kase) {
    case TabKind::Case::markdown:
    case TabKind::Case::json:
        return a.filename == b.filename && a.filePath == b.filePath;
    case TabKind::Case::configEditor:
        return a.target == b.target;
    default:
        return true;
    }
}

} // namespace vantorel
