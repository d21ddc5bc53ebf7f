// The container of one terminal: insets, a background tinted toward the
// session colour, the skin's terminal colours, font and palette, and the
// optional scan-line overlay; themed again on every theme change.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/terminal/TerminalAppearance.h"
#include "ui/terminal/VteTerminalView.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/overlay.h>

#include <memory>
#include <optional>

namespace vantorel {

class StageContainerView : public Gtk::Overlay {
  public:
    explicit StageContainerView(std::optional<RGBA> sessionTint);
    ~StageContainerView() override;

    const std::shared_ptr<VteTerminalView>& terminal() const { return terminal_; }
    const TerminalAppearance& appearance() const { return appearance_; }
    // The skin's terminal font when this machine has it; empty for the
    // system monospace.
    const std::string& fontFamily() const { return fontFamily_; }
    bool hasScanlineOverlay() const { return scanlineLayer_ != nullptr; }

    static constexpr int padTop = 24;
    static constexpr int padBottom = 18;
    static constexpr int padLeft = 22;
    static constexpr int padRight = 22;

  private:
    void applyThemeColors();
    void applyScanlineEffect();
    void drawScanlines(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) const;

    std::shared_ptr<VteTerminalView> terminal_;
    std::optional<RGBA> sessionTint_;
    TerminalAppearance appearance_;
    std::string fontFamily_;
    Glib::RefPtr<Gtk::CssProvider> backgroundCss_;
    std::unique_ptr<Gtk::DrawingArea> scanlineLayer_;
    ConnectionHolder themeObserver_;
};

} // namespace vantorel
