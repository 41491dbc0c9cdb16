// The host's eject layer: which device a drive folder's mount comes from, as
// the kernel's mountinfo tells it, and a folder that is no mount point.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/LoopStick.h"
#include "support/TempRoot.h"
#include "zivudid/application/periapp/usbwatch/HUsbEject.h"

namespace {

TEST(UsbEject, TheFoldersMountSourceComesFromItsMountinfoLine) {
  const std::string info =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "36 22 8:17 / /media/stick rw,nosuid shared:20 master:3 - vfat /dev/sdb1 rw,fmask=0022\n"
      "37 22 8:33 / /media/my\\040stick rw - vfat /dev/sdc1 rw\n"
      "38 36 0:50 / /media/stick/inner rw - tmpfs tmpfs rw\n"
      "39 22 8:49 / /media/twice rw - vfat /dev/sdd1 rw\n"
      "40 39 8:65 / /media/twice rw - vfat /dev/sde1 rw\n";
  const struct {
    const char* folder;
    const char* source;
  } cases[] = {{"/media/stick", "/dev/sdb1"},
               {"/media/my stick", "/dev/sdc1"},
               {"/media/stick/inner", "tmpfs"},
               {"/media/twice", "/dev/sde1"},
               {"/media", ""},
               {"/media/stic", ""}};
  for (const auto& c : cases) EXPECT_EQ(HHostUsbEject::MountSource(info, c.folder), c.source) << c.folder;
  EXPECT_EQ(HHostUsbEject::MountSource("garbage\n\n1 2\n", "/media/stick"), "");
}

TEST(UsbEject, AFolderThatIsNoMountPointIsSyncedAndLetGo) {
  TempRoot root;
  HHostUsbEject host;
  EXPECT_TRUE(host.Eject(root.Path()));
  EXPECT_FALSE(host.Eject(root.Path() + "/missing"));
  EXPECT_FALSE(host.Eject(""));
}

std::string HostText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A stick's real file system (a loop-mounted image): a file still open on
// it keeps it; closed, the stick is synced and unmounted, and what was
// written is on the image when it is mounted again.
int g_pauses = 0;
void CountPause(int32_t ms) {
  EXPECT_EQ(ms, HHostUsbEject::kPauseMs);
  ++g_pauses;
}

TEST(UsbEject, AMountedStickIsKeptWhileBusyThenUnmountedWithItsFilesOnIt) {
  TempRoot root;
  LoopStick stick(root.Path() + "/stick.img", root.Path() + "/F");
  if (!stick.Ready()) GTEST_SKIP() << stick.Problem();
  ASSERT_TRUE(stick.Mounted());
  std::ofstream(stick.Folder() + "/notes.txt") << "written before the removal";
  HHostUsbEject host(&CountPause);
  g_pauses = 0;
  const int busy = open((stick.Folder() + "/notes.txt").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  EXPECT_FALSE(host.Eject(stick.Folder()));
  EXPECT_EQ(g_pauses, HHostUsbEject::kTries - 1) << "asked again, a pause apart";
  EXPECT_TRUE(stick.Mounted());
  close(busy);
  g_pauses = 0;
  EXPECT_TRUE(host.Eject(stick.Folder()));
  EXPECT_EQ(g_pauses, 0);
  EXPECT_FALSE(stick.Mounted());
  EXPECT_FALSE(std::filesystem::exists(stick.Folder() + "/notes.txt"));
  ASSERT_TRUE(stick.Mount());
  EXPECT_EQ(HostText(stick.Folder() + "/notes.txt"), "written before the removal");
}

}  // namespace
