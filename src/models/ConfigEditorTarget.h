// Which settings file a settings-editor tab edits.
#pragma once

#include <string>

namespace vantorel {

enum class ConfigEditorTarget { vantorel, claudeGlobal, claudeProject };

std::string label(ConfigEditorTarget target);
// The symbol name of the target's icon (mapped to an icon theme name by the UI).
std::string icon(ConfigEditorTarget target);

} // namespace vantorel
