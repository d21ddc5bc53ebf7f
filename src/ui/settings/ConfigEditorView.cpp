// Picks the editor for a configuration-editor tab.
#include "ui/settings/ConfigEditorView.h"

#include "ui/settings/ClaudeSettingsView.h"
#include "ui/settings/VantorelSettingsView.h"

namespace vantorel {

// The target picks the editor once, at construction. Both Claude Code cases build the same view
// type and differ only in the target and the directory they pass on.
ConfigEditorView::ConfigEditorView(ConfigEditorTarget target,
                                   const std::optional<std::string>& workingDirectory) {
    Gtk::Widget* editor = nullptr;
    switch (target) {
    case ConfigEditorTarget::vantorel:
        editor = Gtk::make_managed<VantorelSettingsView>();
        break;
    case ConfigEditorTarget::claudeGlobal:
        // The global editor always gets std::nullopt, whatever directory the tab has, so only the
        // project editor ever sees workingDirectory.
        editor = Gtk::make_managed<ClaudeSettingsView>(target, std::nullopt);
        break;
    case ConfigEditorTarget::claudeProject:
        editor = Gtk::make_managed<ClaudeSettingsView>(target, workingDirectory);
        break;
    }
    // Expanding both ways lets the editor fill the whole tab rather than keep its natural size.
    editor->set_hexpand(true);
    editor->set_vexpand(true);
    append(*editor);
}

} // namespace vantorel
