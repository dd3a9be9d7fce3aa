#pragma once
// The carving windows' hooks (opening files and folders, choosing and
// checking the destination), recorded while a test runs and restored after.

#include <QStringList>

#include "app/CarveSearchWindow.h"
#include "app/DesktopOpen.h"

namespace dravel::testing {

struct CarveWindowHooks {
  CarveWindowHooks() {
    app::DesktopOpen::setLauncher([this](const QString& path) {
      opened << path;
      return true;
    });
    app::CarveSearchWindow::setFolderOpener([this](const QString& folder) { folders << folder; });
  }
  ~CarveWindowHooks() {
    app::DesktopOpen::setLauncher({});
    app::CarveSearchWindow::setFolderOpener({});
    app::CarveSearchWindow::setFolderChooser({});
    app::CarveSearchWindow::setDestinationCheck({});
  }
  CarveWindowHooks(const CarveWindowHooks&) = delete;
  CarveWindowHooks& operator=(const CarveWindowHooks&) = delete;

  QStringList opened;
  QStringList folders;
};

}  // namespace dravel::testing
