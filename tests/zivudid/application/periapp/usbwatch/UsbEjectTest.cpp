// The host's eject layer: which device a drive folder's mount comes from, as
// the kernel's mountinfo tells it, and a folder that is no mount point.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
