// Session statuses in test failures by their label rather than their bytes.
#pragma once

#include "core/claude/ClaudeSessionState.h"

#include <ostream>

namespace vantorel {

inline void PrintTo(const ClaudeSessionState::Status& status, std::ostream* out) {
    *out << status.label();
}

} // namespace vantorel
