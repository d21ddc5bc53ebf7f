// The local paths of the files an open panel hands back.
#pragma once

#include <giomm/listmodel.h>

#include <string>
#include <vector>

namespace vantorel {

class ChosenFiles {
  public:
    // The panel's list holds GFile objects of GIO's own private classes
    // (GLocalFile), which giomm cannot wrap as Gio::File: read them through
    // the C interface. Files without a local path (remote locations) are
    // left out; the order is the panel's.
    static std::vector<std::string> localPaths(const Glib::RefPtr<Gio::ListModel>& files);
};

} // namespace vantorel
