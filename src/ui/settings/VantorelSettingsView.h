// The application settings editor: terminal, files, security, appearance and
// the read-only Claude paths of "config.json", with the save bar.
#pragma once

#include "core/ConnectionHolder.h"
#include "core/settings/VantorelSettingsModel.h"
#include "ui/settings/SettingsSaveBar.h"

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>

namespace vantorel {

class VantorelSettingsView : public Gtk::Overlay {
  public:
    VantorelSettingsView();

    VantorelSettingsModel& model() { return model_; }
    SettingsSaveBar& saveBar() { return saveBar_; }

  private:
    template <typename T> struct Key;
    Gtk::Widget& terminalSection();
    Gtk::Widget& filesSection();
    Gtk::Widget& securitySection();
    Gtk::Widget& appearanceSection();
    Gtk::Widget& claudeInfoSection();
    void refresh();

    VantorelSettingsModel model_;
    // Any change of the working copy: the controls show it again. Declared
    // before the form so it outlives the controls that follow it.
    sigc::signal<void()> configChanged_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box column_{Gtk::Orientation::VERTICAL, 24};
    Gtk::Label configPath_;
    Gtk::Label claudeConfigPath_;
    Gtk::Label claudeProjectsPath_;
    SettingsSaveBar saveBar_;
    ConnectionHolder connections_;
};

} // namespace vantorel
