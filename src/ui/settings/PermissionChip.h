// One permission pattern with its remove button.
#pragma once

#include <gtkmm/box.h>

#include <functional>
#include <string>

namespace vantorel {

class PermissionChip : public Gtk::Box {
  public:
    PermissionChip(const std::string& text, std::function<void()> onRemove);
};

} // namespace vantorel
