// The product's fixed texts and web addresses, kept in one place.
#pragma once

namespace vantorel::ProductInfo {

inline constexpr const char* kName = "Vantorel";
inline constexpr const char* kVersionText = "v0.1.0-alpha";
inline constexpr const char* kDescription =
    "AI-first terminal for Claude Code sessions,\nMCP integration, and Korrimal.";
inline constexpr const char* kDisclaimer = "";
inline constexpr const char* kMakerCredit = "Made by the Vantorel developers";

inline constexpr const char* kWebsiteURL = "https://vantorel.dev";
inline constexpr const char* kWebsiteDomain = "vantorel.dev";
inline constexpr const char* kFeedbackURL = "https://vantorel.dev/feedback";

// The icon name the desktop entry and the windows use.
inline constexpr const char* kIconName = "dev.vantorel";

} // namespace vantorel::ProductInfo
