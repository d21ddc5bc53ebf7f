// The content of a configuration-editor tab: the application settings editor
// or the Claude Code settings editor, by the tab's target.
#pragma once

#include "models/ConfigEditorTarget.h"

#include <gtkmm/box.h>

#include <optional>
#include <string>

namespace vantorel {

class ConfigEditorView : public Gtk::Box {
  public:
    // The global Claude Code editor never gets the tab's directory.
    ConfigEditorView(ConfigEditorTarget target, const std::optional<std::string>& workingDirectory);
};

} // namespace vantorel
