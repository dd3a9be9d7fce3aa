#pragma once
// The small window shown while a list of found files is emptied: two lines
// on white, no caption; it takes no keys or clicks while it is up.

#include <QDialog>

class QLabel;

namespace dravel::app {

class CRawDlg : public QDialog {
  Q_OBJECT
 public:
  CRawDlg(const QString& firstLine, const QString& secondLine, QWidget* parent = nullptr);
  [[nodiscard]] QString firstLine() const;
  [[nodiscard]] QString secondLine() const;

 protected:
  bool event(QEvent* event) override;

 private:
  QLabel* m_first = nullptr;
  QLabel* m_second = nullptr;
};

}  // namespace dravel::app
