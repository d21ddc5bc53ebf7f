// How a settings control reaches the value it edits: it reads and writes the
// editor's model through these, and redraws when the model says it changed.
#pragma once

#include <sigc++/signal.h>

#include <functional>

namespace vantorel {

template <typename T> struct SettingsBinding {
    std::function<T()> get;
    std::function<void(const T&)> set;
    // Emitted by the editor when the value may have changed elsewhere
    // (revert, load); the control then shows get() again.
    sigc::signal<void()>* changed = nullptr;
};

} // namespace vantorel
