#pragma once
// What a result window shows of its running scan: the reports in its
// progress panel, and the folders the scan inserts growing in its result
// tree (only while the scan runs: its end draws the whole tree). GUI thread.

#include <functional>
#include <utility>

#include "ResultTreeView.h"
#include "ScanProgressPanel.h"
#include "ScanRelay.h"

namespace dravel::app {

class ScanDisplay final : public ScanReceiver {
 public:
  // `scanRunning` says whether inserted folders still belong to the tree
  // shown; `stageSeen`, when given, hears each stage after the panel.
  ScanDisplay(ScanProgressPanel& panel, ResultTreeView& view, std::function<bool()> scanRunning,
              std::function<void(basic::ScanStage)> stageSeen = {})
      : m_panel(panel), m_view(view), m_scanRunning(std::move(scanRunning)), m_stageSeen(std::move(stageSeen)) {}

  void scanStage(basic::ScanStage stage) override {
    m_panel.stage(stage);
    if (m_stageSeen) m_stageSeen(stage);
  }
  void scanTotal(std::uint64_t shownTotal, std::uint64_t barLow, std::uint64_t barHigh) override {
    m_panel.total(shownTotal, barLow, barHigh);
  }
  void scanPosition(std::uint64_t barPosition, std::uint64_t shownNumber) override {
    m_panel.position(barPosition, shownNumber);
  }
  void scanFound(std::uint64_t folders, std::optional<std::uint64_t> files) override { m_panel.found(folders, files); }
  void foldersInserted(const QList<InsertedFolder>& folders) override {
    if (!m_scanRunning()) return;
    for (const auto& folder : folders) m_view.addLive(folder.node, folder.parent, folder.text);
  }

 private:
  ScanProgressPanel& m_panel;
  ResultTreeView& m_view;
  std::function<bool()> m_scanRunning;
  std::function<void(basic::ScanStage)> m_stageSeen;
};

}  // namespace dravel::app
