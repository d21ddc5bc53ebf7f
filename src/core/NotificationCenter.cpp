// The default notification centre.
#include "core/NotificationCenter.h"

namespace vantorel {

// A function-local static, so every caller shares one centre, built on first use.
NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const std::string& name, const Object& object) {
    // find, not operator[], so that posting a name nobody observes adds no empty signal to the
    // map.
    auto it = signals_.find(name);
    if (it != signals_.end())
        it->second.emit(object);
}

sigc::connection NotificationCenter::observe(const std::string& name, Slot slot) {
    // operator[] creates the name's signal on its first observer; the returned connection lets
    // that observer disconnect.
    return signals_[name].connect(std::move(slot));
}

} // namespace vantorel
