/*
 * Holds the fixed message texts shown around saving and loading recovery logs, each as a constant
 * C string. The texts cover saving after a successful scan, refusing a save or a load at the wrong
 * stage, rejecting a file that is not a log or is damaged, a drive that has gone, a mode mismatch,
 * and a drive replaced since saving. The replaced-drive message is assembled from separate pieces
 * around the two drive names.
 */
#pragma once
// What the program says about recovery logs, word for word the same in the
// windows and on the command line (typographic quotes and the en dash are
// part of the texts).

namespace dravel::log::texts {

// Paired with kLoaded: the success message for each direction.
inline constexpr const char* kSaved =
    "The Recovery scanning Log (index of recovered files and folders) has been saved successfully.";
inline constexpr const char* kLoaded =
    "The Recovery scanning Log (index of recovered files and folders) has been loaded successfully.";
// Refusal when nothing has been scanned yet; kSaveWhileScanning is the refusal while a scan is
// still running.
inline constexpr const char* kSaveBeforeScan =
    "To save the Log (index of recovered files and folders) of recovery, first you need to scan the drive and "
    "recover the lost data.";
inline constexpr const char* kSaveWhileScanning =
    "Disk scanning process is still going on.\n\nTo save the Log (index of recovered files and folders) of "
    "recovery, please allow the scanning process to be completed.";
// Asked as a yes/no question when the window closes with a result that can be saved.
inline constexpr const char* kSaveOnClose =
    "Do you want to save the Recovery scanning Log (index of recovered files and folders) file?\n\nIf you have "
    "previously saved Log file of Kestavine Recovery, you can directly load the recovery results from Log instead "
    "of scanning the drive again.";
// The literal is split after the escaped bytes because a hex escape keeps consuming hex digits:
// written as one literal, "\x98B" would swallow the "B" of "Back".
inline constexpr const char* kLoadAfterScan =
    "Recovery log cannot be loaded at this stage.\n\nIf you have previously saved Log (index of recovered files and "
    "folders) file of Kestavine Recovery and want to load the recovery results from Log instead , click on "
    "\xE2\x80\x98" "Back\xE2\x80\x99 button and load Log from previous screen.";
// No split is needed here: "S" is not a hex digit, so the escape ends before "Stop".
inline constexpr const char* kLoadWhileScanning =
    "Disk scanning process is still going on.\n\nIf you have previously saved Log (index of recovered files and "
    "folders) file of Kestavine Recovery and want to load the recovery results from Log instead of scanning the "
    "drive, you can cancel the scanning by clicking on \xE2\x80\x98Stop\xE2\x80\x99 button.";
// A log whose marker is wrong.
inline constexpr const char* kNotALog =
    "The selected recovery Log (index of recovered files and folders) file is invalid or corrupted. Recovery cannot "
    "continue with this log file. Please select the correct drive from tree and continue with recovery.";
// A log that stops making sense after its marker.
inline constexpr const char* kDamaged =
    "The selected recovery Log (index of recovered files and folders) file is invalid or corrupted. Recovery cannot "
    "continue with this log file.\n\nPlease browse the valid Log file or Scan the disk again.";
// Shown when the drive a log names is not found again.
inline constexpr const char* kMediaMoved =
    "Original Media has been moved or removed.\n\nThe drive from which selected recovery Log (index of recovered "
    "files and folders) file was saved, seems to be moved or disconnected. Recovery for selected drive cannot "
    "continue with this log file. Please select the correct drive from tree and continue with recovery.";
// The Basic/Deep pair is offered when a log's mode differs from the mode of the window it is
// loaded in.
inline constexpr const char* kSwitchToBasic =
    "The Log that you have selected was saved in basic Recovery mode. Do you want to switch to Basic mode of "
    "Kestavine \xE2\x80\x93 Recovery?";
inline constexpr const char* kSwitchToDeep =
    "The Log that you have selected was saved in deep Recovery mode. Do you want to switch to Deep mode of "
    "Kestavine \xE2\x80\x93 Recovery?";
// Followed by the logged drive, kReplacedLetterMiddle, the drive now, kReplacedEnd.
inline constexpr const char* kReplacedLetterStart = "Original Media connection order on Drive letter '";
inline constexpr const char* kReplacedLetterMiddle = "' has been replaced with media of drive letter '";
// The disk-number message is built the same way as the drive-letter one: start, logged disk,
// middle, current disk, then kReplacedEnd.
inline constexpr const char* kReplacedDiskStart = "Original Media connection order on Disk number '";
inline constexpr const char* kReplacedDiskMiddle = "' has been replaced with media of disk number '";
inline constexpr const char* kReplacedEnd =
    "' since you saved the selected recovery Log.\n\nDo you want to continue?";

}  // namespace dravel::log::texts
