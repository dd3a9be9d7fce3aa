#pragma once
// The program's own words about a destination folder, shared by the
// commands that write below one.

namespace dravel::cli {

inline constexpr const char* kInvalidDestinationMessage =
    "Invalid destination path. Please provide a valid location path to save the recovered data.";
inline constexpr const char* kSameDriveMessage =
    "Please select only different drive to save the recovered data. Saving data in same drive/volume (from which "
    "you are trying to recover data) may cause overwriting and your data may be lost forever. ";
inline constexpr const char* kDestinationFullMessage =
    "Unable to continue saving recovered data.\n\nEither Destination Drive is inaccessible or there is no free "
    "space available in drive to save recovered data.";

}  // namespace dravel::cli
