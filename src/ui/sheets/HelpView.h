// The help sheet's content: keys and commands in titled sections, feedback
// links and a footer, in the system's own colours. Its close button closes
// the sheet around it.
#pragma once

#include "ui/editor/ScopedCss.h"

#include <gtkmm/box.h>

#include <memory>

namespace vantorel {

class HelpView : public Gtk::Box {
  public:
    HelpView();

    static constexpr int kWidth = 500;
    static constexpr int kHeight = 560;

  private:
    std::unique_ptr<ScopedCss> css_;
};

} // namespace vantorel
