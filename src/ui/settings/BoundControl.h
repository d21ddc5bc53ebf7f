// The part every bound settings control shares: it shows the binding's
// value again when the editor says it changed, without echoing an edit back.
#pragma once

#include "core/ConnectionHolder.h"
#include "ui/settings/SettingsBinding.h"

#include <functional>

namespace vantorel {

class BoundControl {
  protected:
    template <typename T>
    void follow(const SettingsBinding<T>& binding, std::function<void()> show) {
        show_ = std::move(show);
        if (binding.changed)
            connections_ += binding.changed->connect([this] { refresh(); });
        refresh();
    }
    void refresh() {
        refreshing_ = true;
        show_();
        refreshing_ = false;
    }
    // A handler of the control's own widgets: it goes with the control even
    // when the toolkit keeps one of those widgets a moment longer.
    void hold(sigc::connection connection) { connections_ += std::move(connection); }

    // True while the control is being set from the model: its own change
    // signals must not write back.
    bool refreshing_ = false;

  private:
    std::function<void()> show_;
    ConnectionHolder connections_;
};

} // namespace vantorel
