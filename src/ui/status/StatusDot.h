// The coloured status dot with its glow (session rows, tab badges, footer).
#pragma once

#include "core/ConnectionHolder.h"
#include "core/StatusMarkStyle.h"
#include "ui/status/IndicatorDot.h"

#include <optional>

namespace vantorel {

class StatusDot : public IndicatorDot {
  public:
    using State = StatusMarkStyle::DotState;
    static constexpr double kDiameter = 8;

    explicit StatusDot(State state, std::optional<RGBA> customColor = std::nullopt,
                       double diameter = kDiameter);
    void set(State state, std::optional<RGBA> customColor = std::nullopt);

  private:
    void restyle();
    State state_;
    std::optional<RGBA> customColor_;
    ConnectionHolder connections_;
};

} // namespace vantorel
