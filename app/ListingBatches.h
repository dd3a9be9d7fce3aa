#pragma once
// A listing's side of its worker: the rows of a folder and the renames of
// its child folders go to the GUI thread in batches, at most every 50 ms or
// 500 rows, and the rest when the listing ends.

#include <QString>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "Worker.h"
#include "basic/BasicSearch.h"

namespace dravel::app {

struct FolderChange {
  results::NodeId node = results::kNoNode;
  QString name;
  bool deleted = false;
};

struct ListingBatch {
  std::vector<FolderChange> changes;  // apply before the rows
  std::vector<results::ContentRow> rows;
};

class BatchingSink final : public basic::ListingSink {
 public:
  using Deliver = std::function<void(const ListingBatch&)>;

  // `deliver` runs on the GUI thread, through `post`.
  BatchingSink(GuiPost post, Deliver deliver) : m_post(std::move(post)), m_deliver(std::move(deliver)) {}

  void folderChanged(results::NodeId node, const std::string& name, bool deleted) override {
    m_batch.changes.push_back(FolderChange{node, QString::fromStdString(name), deleted});
    if (due()) flush();
  }

  void row(const results::ContentRow& row) override {
    m_batch.rows.push_back(row);
    if (due() || m_batch.rows.size() >= kMaxRows) flush();
  }

  void flush() {
    if (!m_batch.changes.empty() || !m_batch.rows.empty()) {
      m_post([deliver = m_deliver, batch = std::exchange(m_batch, {})] { deliver(batch); });
    }
    m_lastFlush = Clock::now();
  }

 private:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kInterval = std::chrono::milliseconds(50);
  static constexpr std::size_t kMaxRows = 500;

  [[nodiscard]] bool due() const { return Clock::now() - m_lastFlush >= kInterval; }

  GuiPost m_post;
  Deliver m_deliver;
  ListingBatch m_batch;
  Clock::time_point m_lastFlush = Clock::now();
};

}  // namespace dravel::app
