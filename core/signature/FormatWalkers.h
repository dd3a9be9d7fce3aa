#pragma once
// The walkers of each format family (one file each).

#include <memory>

#include "EndFinder.h"

namespace dravel::signature {

[[nodiscard]] std::unique_ptr<EndFinder> makeJpegEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makePngEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makeGifEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makeBmpEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makeRiffEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makePdfEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makeZipEnd();
[[nodiscard]] std::unique_ptr<EndFinder> makeMp4End();

}  // namespace dravel::signature
