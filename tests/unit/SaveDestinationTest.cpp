// Whether a folder may take recovered files: it must be a writable folder
// (and say why not), and not on the disk being recovered (compared by device number with the
// disk and each of its partitions).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/SaveDestination.h"
#include "support/FakeSysfs.h"
#include "support/ScopedState.h"
#include "support/TempDir.h"

namespace dravel::platform {
namespace {

// "major:minor" of the file system holding `path`.
std::string deviceOf(const std::filesystem::path& path) {
  // A failed stat counts as a test failure but still yields "0:0" from the zeroed struct, so the
  // case fails instead of halting.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  return std::to_string(major(info.st_dev)) + ":" + std::to_string(minor(info.st_dev));
}

TEST(SaveDestination, MissingOrNotAFolderIsInvalid) {
  test::TempDir dir;
  test::writeFile(dir / "file.txt", "x");
  // For the test's span, the device view comes from options listing no image files.
  const test::ScopedCurrentDevices devices(DeviceOptions{{}, true});
  EXPECT_EQ(checkDestination(dir / "missing", "\\\\.\\PhysicalDrive0"), DestinationProblem::Invalid);
  EXPECT_EQ(checkDestination(dir / "file.txt", "\\\\.\\PhysicalDrive0"), DestinationProblem::Invalid);
  EXPECT_EQ(checkDestination("", "\\\\.\\PhysicalDrive0"), DestinationProblem::Invalid);
  // The real, empty folder passes with the same source, so the refusals above come from the path
  // alone.
  EXPECT_EQ(checkDestination(dir.path(), "\\\\.\\PhysicalDrive0"), DestinationProblem::None);
}

TEST(SaveDestination, AnUnusableFolderSaysWhy) {
  test::TempDir dir;
  test::writeFile(dir / "file.txt", "x");
  const test::ScopedCurrentDevices devices(DeviceOptions{{}, true});
  // The missing folder's reason is its path followed by the system's text for ENOENT; an empty
  // path gets no path prefix.
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir / "missing", (dir / "missing").string() + ": No such file or directory"},
      {dir / "file.txt", (dir / "file.txt").string() + ": not a folder"},
      {"", "no folder was given"},
  };
  for (const auto& [folder, reason] : cases) EXPECT_EQ(examineDestination(folder, "").reason, reason) << folder;
}

// The write probe leaves nothing behind, and a file system mounted
// read-only is refused by it (as root, the rights alone would let it pass).
TEST(SaveDestination, WritabilityIsTriedAndLeavesNothing) {
  test::TempDir dir;
  const test::ScopedCurrentDevices devices(DeviceOptions{{}, true});
  EXPECT_EQ(examineDestination(dir.path(), "").problem, DestinationProblem::None);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // A 64 KiB read-only tmpfs is mounted over the folder; without the rights to mount, the rest is
  // skipped.
  if (::mount("tmpfs", dir.path().c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a read-only file system here (needs root)";
  }
  // The verdict is taken before the detach, since afterwards the folder below is writable again.
  const auto verdict = examineDestination(dir.path(), "");
  (void)::umount2(dir.path().c_str(), MNT_DETACH);
  EXPECT_EQ(verdict.problem, DestinationProblem::Invalid);
  // The system's EROFS text in the reason shows that a write was attempted, not just the
  // permission bits read.
  EXPECT_NE(verdict.reason.find("Read-only file system"), std::string::npos) << verdict.reason;
}

TEST(SaveDestination, BesideAnAttachedImageIsFine) {
  test::TempDir dir;
  test::writeFile(dir / "disk.img", std::string(1 << 16, '\0'));
  const test::ScopedCurrentDevices devices(DeviceOptions{{dir / "disk.img"}, true});
  EXPECT_EQ(checkDestination(dir.path(), "\\\\.\\PhysicalDrive0"), DestinationProblem::None);
}

struct DeviceCase {
  const char* name;
  bool diskMatches;
  bool partitionMatches;
  const char* source;
  DestinationProblem expected;
};

// GoogleTest prints parameters through this overload, so failures show only the case name.
void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class SourceDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(SourceDevice, SameDeviceNumberIsTheSourceDrive) {
  const auto& c = GetParam();
  test::TempDir dest;
  test::TempDir root;
  test::FakeSysfs sysfs(root.path());
  auto stick = test::FakeSysfs::usbStick("sdz", 1 << 20);
  // On a match the disk takes the destination's own "major:minor"; otherwise it gets 250:250,
  // which the test takes to differ from it.
  stick.dev = c.diskMatches ? deviceOf(dest.path()) : "250:250";
  // The partition gets the destination's number or 250:251 the same way, so disk and partition
  // match independently.
  stick.partitions.push_back({"sdz1", 1, 2048, 100000, c.partitionMatches ? deviceOf(dest.path()) : "250:251", {}});
  sysfs.add(stick);
  const test::ScopedCurrentDevices devices(sysfs.options());
  EXPECT_EQ(checkDestination(dest.path(), c.source), c.expected);
}

// The volume form of the source is refused like the drive form when the partition matches; with
// neither matching, the folder is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceDevice,
    ::testing::Values(
        DeviceCase{"OnTheDisk", true, false, "\\\\.\\PhysicalDrive0", DestinationProblem::OnSourceDrive},
        DeviceCase{"OnAPartitionOfTheDisk", false, true, "\\\\.\\PhysicalDrive0", DestinationProblem::OnSourceDrive},
        DeviceCase{"OnThePartitionOfTheVolume", false, true, "\\\\.\\C:", DestinationProblem::OnSourceDrive},
        DeviceCase{"ElsewhereIsFine", false, false, "\\\\.\\PhysicalDrive0", DestinationProblem::None}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace dravel::platform
