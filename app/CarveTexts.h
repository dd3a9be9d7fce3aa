/*
 * Each text is an inline QString constant, so every file that includes the header shares one
 * object. The functions below only join strings: the search name is put in as given, so a caller
 * passes the bare word, and the surrounding text supplies " Search", " Recovery Procedure" or "
 * Scanning Algorithm".
 */
#pragma once
// The texts of the Signature, Video and Photo Search windows.

#include <QString>
#include <cstdint>

namespace dravel::app::carve_texts {

inline const QString kEnterStartSector = QStringLiteral("Please enter the ‘Start Sector’ of the Drive.");
inline const QString kSelectExtension =
    QStringLiteral("Please select at least one Extension type to continue recovery process?");
// Caption of the option whose effect kInformation explains; kInformation's second paragraph
// describes that search.
inline const QString kThoroughOption = QStringLiteral("Also perform Thorough Scanning Algorithm Search");
inline const QString kDestinationLabel =
    QStringLiteral(" Browse path where the recovered data will be saved by Kestavine USB Drive Recovery");
inline const QString kInformation = QStringLiteral(
    "\nKestavine Primary scanning Algorithm emphasizes on recovery of file types that are created by world’s most "
    "of the Digital Camera, Mobile Phones, digital gadgets and Editing or Organizing tools.\n\nKestavine Thorough "
    "Scanning Algorithm Search Empowers the recovery procedure to find additional and exceptional files structures "
    "that are not recoverable in General Recovery Procedure (most likely due to exceptional internal structure of "
    "such files). However, enabling the Thorough Scanning Algorithm Search doubles the time taken by Primary "
    "Recovery procedure.");
inline const QString kClearing = QStringLiteral("Clearing recovered file window...");
// Our own: the trimming option and the verdicts.
inline const QString kTrimOption = QStringLiteral("End each file where its format says it ends (exact copies)");

// The search name appears twice, once for each result folder. With "Video", the first part reads
// "... >> Video Search >> General, ..." and the second "... >> Video Search >> Omitted, in the
// same path."
inline QString resultsText(const QString& searchName) {
  return QStringLiteral("The results of Primary Scanning are saved in folder: Kestavine USB Drive Recovery >> ") +
         searchName +
         QStringLiteral(" Search >> General, in selected location by user and (if selected) Thorough Scanning "
                        "results are saved in folder: Kestavine USB Drive Recovery >> ") +
         searchName + QStringLiteral(" Search >> Omitted, in the same path.");
}

// With "Signature" this gives "(Searching files based on:  General Signature Recovery Procedure)".
// The double space after the colon is part of the text.
inline QString generalPassLine(const QString& searchName) {
  return QStringLiteral("(Searching files based on:  General ") + searchName + QStringLiteral(" Recovery Procedure)");
}
// Same shape as the general line, but with a different ending: "Video" gives "(Searching files
// based on:  Thorough Video Scanning Algorithm)".
inline QString thoroughPassLine(const QString& searchName) {
  return QStringLiteral("(Searching files based on:  Thorough ") + searchName + QStringLiteral(" Scanning Algorithm)");
}
// The Photo Search's own.
inline const QString kPhotoGeneralPassLine =
    QStringLiteral("(Currently performing Search based on:  General Recovery Procedure)");
// The Photo Search's pass lines take no search name, so they stay fixed constants rather than
// functions.
inline const QString kPhotoThoroughPassLine =
    QStringLiteral("(Currently performing Search based on:  Thorough Scanning Algorithm)");
inline const QString kClearingPreview = QStringLiteral("Clearing current preview window...");
// The 2000 is part of the sentence rather than formatted from a number, so it changes only by
// editing this text.
inline const QString kThumbnailsCleared = QStringLiteral(
    "To maintain the speed of recovery, thumbnails preview window is cleared after every 2000 thumbnails.");

// Only the total is formatted. The text starts in lower case with no scanned count, so it reads as
// the tail after a count shown before it: total 4096 gives "sectors scanned of total 4096".
inline QString sectorsScannedOfTotal(std::uint64_t total) {
  return QStringLiteral("sectors scanned of total ") + QString::number(total);
}

}  // namespace dravel::app::carve_texts
