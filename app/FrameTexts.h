/*
 * Holds the fixed English texts the search windows show: step hints, refusals for actions taken at
 * the wrong stage, questions and progress labels, plus small functions that splice numbers or
 * names into them. Each constant is a C++17 inline variable, so every file that includes this
 * header shares one object rather than getting a copy per translation unit. The builders keep no
 * state and return a fresh QString on each call. Only exitQuestion depends on anything outside
 * this header.
 */
#pragma once
// The search windows' own texts: hints, guard messages and questions.

#include <QString>
#include <cstdint>

#include "ProductInfo.h"

namespace dravel::app::texts {

// The three step hints cover choosing a drive, watching the scan, and picking results to save.
inline const QString kHintDriveSelection = QStringLiteral(
    "Select the Drive (from which you want to recover data) from the List of available Physical or Logical Drives in "
    "the left Panel. In case of Deleted or missing Partitions, click on 'Search More Partitions' button to find lost "
    "drives. Select the Drive and click 'Next' Button to continue...");
inline const QString kHintScanning = QStringLiteral(
    "You can stop searching Files and Folders by clicking on 'Stop' button. However, it is strongly recommended that "
    "you should allow the software to complete the searching Process.");
inline const QString kHintResults = QStringLiteral(
    "Select Files and Folders from left Panel Directories Tree and Click on 'Save' button to save recovered Files and "
    "Folders.");
// A FAT partition whose parameters can be neither computed nor found.
inline const QString kParamsNotFound = QStringLiteral(
    "Unable to calculate partition parameters.\n\nPlease select the partition from the list of Logical Drive or click "
    "on ‘Search more Partitions’ in case of deleted or missing Drives.");
// The medium went away (or never opened) while it was to be read.
inline const QString kDeviceGone = QStringLiteral("The selected storage device is no longer available.");
inline const QString kSelectDriveHeading = QStringLiteral("Select drive to start recovery...");

// The one guard here with a single sentence and no blank line.
inline const QString kSelectDriveFirst = QStringLiteral(
    "First you need to select Physical or Logical Drive from the Tree, which you want to recover.");
// Like the other messages here that contain \n\n, it gives the reason first and then, after a
// blank line, what the user can do instead.
inline const QString kScanStillGoingBack = QStringLiteral(
    "Disk scanning process is still going on.\n\nPlease allow the scanning process to be completed or you can also "
    "cancel the scanning by clicking on ‘Stop’ button.");
inline const QString kRefreshInProgress = QStringLiteral(
    "Disk scanning process is in progress.\n\nYou can refresh the list of Drives only before starting the scanning "
    "process.");
// Refuses saving a log before any result exists; the next text covers the same request while a
// scan is still running.
inline const QString kSaveLogNoResult = QStringLiteral(
    "To save the Log (index of recovered files and folders) of recovery, first you need to scan the drive and recover "
    "the lost data.");
inline const QString kSaveLogScanRunning = QStringLiteral(
    "Disk scanning process is still going on.\n\nTo save the Log (index of recovered files and folders) of recovery, "
    "please allow the scanning process to be completed.");
// Refuses loading a log once results exist and points back one screen; the next text covers a
// running scan and suggests Stop instead.
inline const QString kLoadLogAfterResult = QStringLiteral(
    "Recovery log cannot be loaded at this stage.\n\nIf you have previously saved Log (index of recovered files and "
    "folders) file of Kestavine Recovery and want to load the recovery results from Log instead , click on ‘Back’ "
    "button and load Log from previous screen.");
inline const QString kLoadLogScanRunning = QStringLiteral(
    "Disk scanning process is still going on.\n\nIf you have previously saved Log (index of recovered files and "
    "folders) file of Kestavine Recovery and want to load the recovery results from Log instead of scanning the "
    "drive, you can cancel the scanning by clicking on ‘Stop’ button.");
// The same pair of refusals for saving recovered data: no result yet, then scan still running.
inline const QString kSaveNoResult = QStringLiteral(
    "Saving function is not available at this step.\n\nTo save recovered data, first you need to scan the drive and "
    "recover the lost data.\n\nSelect the Drive from tree and click next to continue.");
inline const QString kSaveScanRunning = QStringLiteral(
    "Disk scanning process is still going on.\n\nTo save recovered data, please allow the scanning process to be "
    "completed.");
// A yes/no question whose second paragraph says what a saved log allows later.
inline const QString kSaveLogQuestion = QStringLiteral(
    "Do you want to save the Recovery scanning Log (index of recovered files and folders) file?\n\nIf you have "
    "previously saved Log file of Kestavine Recovery, you can directly load the recovery results from Log instead of "
    "scanning the drive again.");
// Built on each call rather than stored, because the title comes from productTitle(). A title T
// gives "Do you want to exit from T?", with no space before the question mark.
inline QString exitQuestion() { return QStringLiteral("Do you want to exit from ") + productTitle() + QStringLiteral("?"); }
inline const QString kSelectFileSystem = QStringLiteral("Select file system type for recovery of selected drive.");
inline const QString kValidatingPartition = QStringLiteral("Validating Partition ...");
inline const QString kPopulating = QStringLiteral("Populating List Items, Please wait....");

// The scan's progress area.
inline const QString kBasicSearchMode = QStringLiteral("Basic Search");
// searchRange(0, 2048) gives "Search Range : 0 to 2048".
inline QString searchRange(std::uint64_t first, std::uint64_t end) {
  return QStringLiteral("Search Range : ") + QString::number(first) + QStringLiteral(" to ") + QString::number(end);
}
// Only the total is put in; 1000 gives "sectors scanned of total 1000".
inline QString sectorsScannedOfTotal(std::uint64_t total) {
  return QStringLiteral("sectors scanned of total ") + QString::number(total);
}
inline const QString kCalculatingParams = QStringLiteral("Calculating Partition Params: ");
// paramsOfTotal(12) gives "/ 12", which reads as the second half of a count.
inline QString paramsOfTotal(std::uint64_t total) { return QStringLiteral("/ ") + QString::number(total); }
inline const QString kSearchingLost = QStringLiteral("Searching Lost Directories. Please wait...");
inline const QString kStoring = QStringLiteral("Storing Directory Information. Please wait...");
inline const QString kItMayTakeAWhile = QStringLiteral("It may take a while, Please wait...");

// Saving and opening recovered files.
inline const QString kNothingCheckedToSave = QStringLiteral(
    "No item has been selected. Please select the item you want to save from left panel.");
// Ends with " : " after the prompt.
inline const QString kBrowseDestination =
    QStringLiteral("Browse the Destination path where the recovered data will be saved : ");
inline const QString kInvalidDestination = QStringLiteral(
    "Invalid destination path. Please provide a valid location path to save the recovered data.");
inline const QString kDestinationOnSourceDrive = QStringLiteral(
    "Please select only different drive to save the recovered data. Saving data in same drive/volume (from which you "
    "are trying to recover data) may cause overwriting and your data may be lost forever. ");
inline const QString kCalculatingTotals = QStringLiteral("Calculating Total Number of Files, Please Wait ...");
inline const QString kTotalFiles = QStringLiteral("Total Files :");
inline const QString kTotalFolders = QStringLiteral("Total Folders :");
// totalToSave(3, 2) gives "( Total selected recovered data to be saved : 3 Files, 2 Folders )"; %1
// takes the files and %2 the folders.
inline QString totalToSave(std::uint64_t files, std::uint64_t folders) {
  return QStringLiteral("( Total selected recovered data to be saved : %1 Files, %2 Folders )").arg(files).arg(folders);
}
// savedTotals(3, 2) gives "( recovered saved data : 3 Files, 2 Folders )".
inline QString savedTotals(std::uint64_t files, std::uint64_t folders) {
  return QStringLiteral("( recovered saved data : %1 Files, %2 Folders )").arg(files).arg(folders);
}
inline const QString kSavingFiles = QStringLiteral("Saving Files...");
inline const QString kFileNameField = QStringLiteral("File Name :");
inline const QString kFilePathField = QStringLiteral("File Path  :");
inline const QString kRecoveredCurrentFile = QStringLiteral(" Recovered Current File :");
inline const QString kTotalFilesRecovered = QStringLiteral("Total Files Recovered :");
inline const QString kTotalFoldersRecovered = QStringLiteral("Total Folders Recovered :");
// doneOfTotal(5, 20) gives "5 / 20".
inline QString doneOfTotal(std::uint64_t done, std::uint64_t total) {
  return QStringLiteral("%1 / %2").arg(done).arg(total);
}
inline const QString kGatheringClusters =
    QStringLiteral("Gathering Clusters Linking Information. This may take a while, Please wait...");
inline const QString kDestinationFull = QStringLiteral(
    "Unable to continue saving recovered data.\n\nEither Destination Drive is inaccessible or there is no free space "
    "available in drive to save recovered data.");
// Field labels and the title used when a saved file's name already exists at the destination.
inline const QString kFileExistsTitle = QStringLiteral("Information");
inline const QString kExistingFileName = QStringLiteral("File Name");
inline const QString kNewFileName = QStringLiteral("New File Name");
inline const QString kApplyToAll = QStringLiteral("Apply the answer to all the files");
inline const QString kOpeningFile = QStringLiteral("Opening File : ");
inline const QString kOpeningTakesAWhile = QStringLiteral("This may take a while, Please wait...");
inline const QString kDoesNotExist = QStringLiteral("Does not exist.");

// The search for deleted or missing partitions.
inline const QString kSearchingPartitions = QStringLiteral("Searching Partitions...");
// readingOfTotal(100) gives " / 100 reading", leading space included.
inline QString readingOfTotal(std::uint64_t total) { return QStringLiteral(" / %1 reading").arg(total); }
inline const QString kStopSearchingPartitionQuestion = QStringLiteral("Do you want to stop searching partition?");
// Two prompts for the partition search: the first names only physical disks, the second also
// allows logical drives.
inline const QString kSelectDiskToSearch = QStringLiteral(
    "Select the Physical Disk (in which you want to search Partitions) from the list of available Physical Drives in "
    "left Panel in order to search deleted or missing Partitions.");
inline const QString kSelectDiskOrDriveToSearch = QStringLiteral(
    "Select the Physical or Logical Drive (in which you want to search Partitions) from the list of available Drives "
    "in left Panel in order to search deleted or missing Partitions.");
// Starts with two line breaks so that, appended to the two messages below, it stands as its own
// paragraph.
inline const QString kConnectDirectly = QStringLiteral(
    "\n\nIf you have connected your storage using any usb hub or extension, check storage connections or connect the "
    "storage media directly to your computer.");
// noStorageInDisk(1) gives "No physical storage area found in Disk(Disk - 1)." followed by the
// connection advice.
inline QString noStorageInDisk(int disk) {
  return QStringLiteral("No physical storage area found in Disk(Disk - %1).").arg(disk) + kConnectDirectly;
}
// noStorageInDrive("E:") gives "No physical storage area found in Drive(Drive - E: )." followed by
// the connection advice.
inline QString noStorageInDrive(const QString& drive) {
  return QStringLiteral("No physical storage area found in Drive(Drive - ") + drive + QStringLiteral(" ).") +
         kConnectDirectly;
}
// "Found 2 more partitions in selected Disk ( Disk - 1 )", "... Drive ( Drive - E: )".
inline QString foundMorePartitions(int count, const QString& kind, const QString& id) {
  // The first arg fills %1 with the count. The two-argument arg then fills the lowest remaining
  // marker, %2, with `kind` at both places, and %3 with `id`.
  return QStringLiteral("Found %1 more partitions in selected %2 ( %2 - %3 )").arg(count).arg(kind, id);
}
// Here `kind` fills both %1 markers and `id` fills %2; noMorePartitions("Disk", "1") gives "No
// more partitions found in selected Disk ( Disk - 1 )".
inline QString noMorePartitions(const QString& kind, const QString& id) {
  return QStringLiteral("No more partitions found in selected %1 ( %1 - %2 )").arg(kind, id);
}
inline const QString kUnknownPartition = QStringLiteral("Unknown Partition");

// Our own: features that later versions bring.
inline const QString kLogsNotYet = QStringLiteral("Recovery logs are not available in this version.");

}  // namespace dravel::app::texts
