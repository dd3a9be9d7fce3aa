#pragma once
// The Signature Search window: file types of every kind found by their headers.

#include "CarveSearchWindow.h"

namespace dravel::app {

class CSigDuplicate : public CarveSearchWindow {
  Q_OBJECT
 public:
  explicit CSigDuplicate(QWidget* parent = nullptr);
};

}  // namespace dravel::app
