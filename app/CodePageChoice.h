#pragma once
// The code page FAT 8.3 names are read in: the disk does not say which one
// its writer used, so the user chooses. One choice for the session, shared
// by every window that lists FAT names.

#include <QWidget>
#include <cstdint>

class QComboBox;

namespace dravel::app {

class CodePageChoice : public QWidget {
  Q_OBJECT
 public:
  explicit CodePageChoice(QWidget* parent = nullptr);

  [[nodiscard]] std::uint16_t codePage() const;
  [[nodiscard]] QComboBox* combo() const { return m_combo; }

 private:
  QComboBox* m_combo = nullptr;
};

}  // namespace dravel::app
