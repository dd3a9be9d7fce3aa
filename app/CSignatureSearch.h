#pragma once
// The Video Search window: the Signature Search over the video databases.

#include "CarveSearchWindow.h"

namespace dravel::app {

class CSignatureSearch : public CarveSearchWindow {
  Q_OBJECT
 public:
  explicit CSignatureSearch(QWidget* parent = nullptr);
};

}  // namespace dravel::app
