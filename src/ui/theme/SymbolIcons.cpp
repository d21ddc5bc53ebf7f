// The symbol-to-icon table.
#include "ui/theme/SymbolIcons.h"

#include <array>
#include <utility>

namespace vantorel::SymbolIcons {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTable{{
    {"moon.fill", "weather-clear-night-symbolic"},
    {"sun.max.fill", "weather-clear-symbolic"},
    {"checkmark.circle.fill", "emblem-ok-symbolic"},
}};

} // namespace

std::string iconName(std::string_view symbol) {
    for (const auto& [name, icon] : kTable) {
        if (name == symbol)
            return std::string(icon);
    }
    return "image-missing-symbolic";
}

} // namespace vantorel::SymbolIcons
