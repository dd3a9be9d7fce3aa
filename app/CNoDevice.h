#pragma once
// Shown when the drive tree found neither a disk nor a volume to recover from.
// Retry asks the owner to list the drives again; "Attach Disk Image…" asks it
// to add an image file and list again; Exit gives up (rejected).

#include <QDialog>
#include <functional>

class QPushButton;

namespace dravel::app {

class CNoDevice : public QDialog {
  Q_OBJECT
 public:
  explicit CNoDevice(QWidget* parent = nullptr);

  // Lists the drives again; true when something can now be recovered from.
  // The dialog closes with Accepted on true and stays open on false (or when
  // no handler is set).
  std::function<bool()> retry;
  // The same without waiting: the owner lists on a worker and calls
  // retryEnded() with what it found. Used when `retry` is not set.
  std::function<void()> retryLater;
  // "Attach Disk Image…": the owner lets the user pick an image and, when one
  // was attached, lists again as retryLater does; false when none was.
  std::function<bool()> attachImage;
  // A listing asked for by retryLater or attachImage has ended.
  void retryEnded(bool found);

  [[nodiscard]] QPushButton* retryButton() const { return m_retry; }
  [[nodiscard]] QPushButton* exitButton() const { return m_exit; }
  [[nodiscard]] QPushButton* attachButton() const { return m_attach; }

 signals:
  // Emitted after a retry that found nothing; the dialog is still open.
  void retryFailed();

 private:
  void onRetry();
  void onAttach();
  void setWaiting(bool waiting);
  void done(int result) override;

  QPushButton* m_retry = nullptr;
  QPushButton* m_attach = nullptr;
  bool m_waiting = false;
  QPushButton* m_exit = nullptr;
};

}  // namespace dravel::app
