// A small label-and-count badge in one colour (e.g. "TABS 3").
#pragma once

#include "core/Color.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cstdint>
#include <string>

namespace vantorel {

class ActivityBadge : public Gtk::Box {
  public:
    ActivityBadge(const std::string& label, int64_t count, const RGBA& color);
    void set(const std::string& label, int64_t count, const RGBA& color);

  private:
    Gtk::Label label_;
    Gtk::Label count_;
};

} // namespace vantorel
