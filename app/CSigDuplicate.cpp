/*
 * Defines the constructors of the two carve-search windows, each of which only hands
 * CarveSearchWindow a kind record and its parent. CSigDuplicate runs the Signature recovery mode
 * over the signature databases. CSignatureSearch runs the Video mode over the video databases.
 * Each record also carries its titles, the cleared-list notice and the range help tooltip.
 */
#include "CSigDuplicate.h"

#include "CSignatureSearch.h"

namespace dravel::app {

CSigDuplicate::CSigDuplicate(QWidget* parent)
    : CarveSearchWindow({storage::RecoveryMode::Signature, QStringLiteral("Signature Search"),
                         QStringLiteral("Signature"), signature::signatureDatabases(),
                         QStringLiteral("Signature Search"),
                         QStringLiteral("To maintain the speed of recovery, recovered file window is cleared after "
                                        "every 2000 files."),
                         QStringLiteral("Help for 'Sector Range'")},
                        parent) {}

// The notice text here counts videos, whereas the record above counts files.
CSignatureSearch::CSignatureSearch(QWidget* parent)
    : CarveSearchWindow({storage::RecoveryMode::Video, QStringLiteral("Video Search"), QStringLiteral("Video"),
                         signature::videoDatabases(), QStringLiteral("Video Search"),
                         QStringLiteral("To maintain the speed of recovery, recovered file window is cleared after "
                                        "every 2000 videos."),
                         QStringLiteral("Help for Sector Range")},
                        parent) {}

}  // namespace dravel::app
