/*
 * Builds a labelled combo box of the known code pages and keeps the user's pick in a
 * function-local static, so each CodePageChoice created later opens on the last choice of the
 * session. Each item carries its page number as item data. Any change of selection writes
 * codePage() back to that static. codePage() returns the default OEM page when the selected data
 * is not a known page.
 */
#include "CodePageChoice.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <array>
#include <utility>

#include "common/CodePages.h"

namespace dravel::app {
namespace {

// Where each code page was the DOS and Windows default.
constexpr std::array<std::pair<std::uint16_t, const char*>, 16> kRegions{{
    {437, "United States"},
    {737, "Greek"},
    {775, "Baltic"},
    {850, "Western Europe"},
    {852, "Central Europe"},
    {855, "Cyrillic"},
    {857, "Turkish"},
    {858, "Western Europe, with euro"},
    {860, "Portuguese"},
    {861, "Icelandic"},
    {862, "Hebrew"},
    {863, "French Canadian"},
    {865, "Nordic"},
    {866, "Russian"},
    {869, "Greek, modern"},
    {1252, "Windows Western"},
}};

// Linear search of the sixteen-entry table. A listed page reads like "850 – Western Europe", and a
// page missing from the table is shown as its bare number.
QString labelOf(std::uint16_t page) {
  for (const auto& [number, region] : kRegions) {
    if (number == page) return QStringLiteral("%1 – %2").arg(page).arg(QString::fromUtf8(region));
  }
  return QString::number(page);
}

// Set to the default on the first call. It returns a reference so that the combo's handler can
// assign through it.
std::uint16_t& sessionChoice() {
  static std::uint16_t page = kDefaultOemCodePage;
  return page;
}

}  // namespace

CodePageChoice::CodePageChoice(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = new QLabel(QStringLiteral("FAT short names written in code page:"), this);
  m_combo = new QComboBox(this);
  m_combo->setObjectName(QStringLiteral("codePageChoice"));
  m_combo->setToolTip(
      QStringLiteral("Names without a long form keep the letters of the system that wrote them. "
                     "Choose another code page when such names show wrong letters."));
  label->setBuddy(m_combo);
  for (const std::uint16_t page : knownCodePages()) m_combo->addItem(labelOf(page), page);
  // If the saved page is not among the listed ones, findData gives -1 and the combo starts with no
  // current item.
  m_combo->setCurrentIndex(m_combo->findData(sessionChoice()));
  row->addWidget(label);
  row->addWidget(m_combo);
  row->addStretch(1);
  // currentIndexChanged also fires for changes made by code, so those update the session choice
  // too.
  connect(m_combo, &QComboBox::currentIndexChanged, this, [this] { sessionChoice() = codePage(); });
}

std::uint16_t CodePageChoice::codePage() const {
  const auto page = m_combo->currentData().toUInt();
  // A value that is not a known code page never reaches the readers of FAT names;
  // kDefaultOemCodePage is returned in its place.
  return isKnownCodePage(static_cast<std::uint16_t>(page)) ? static_cast<std::uint16_t>(page) : kDefaultOemCodePage;
}

}  // namespace dravel::app
