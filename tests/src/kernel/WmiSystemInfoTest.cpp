/*
 * Builds small throwaway directory trees that imitate /proc, /sys and /etc and checks what
 * HWmiSystemInfo reads from them. Each fake-tree case writes its files first and only then
 * constructs the reader with the tree's root and a locale name. The remaining cases use a root
 * that does not exist and the real machine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "src/kernel/HWmiSystemInfo.h"

namespace {

namespace fs = std::filesystem;

class FakeHost {
 public:
  FakeHost() {
    // mkdtemp replaces the trailing X's in place, so it needs a writable buffer rather than a
    // temporary string's constant data.
    std::string t = (fs::temp_directory_path() / "halcyra-sysinfo-XXXXXX").string();
    root = mkdtemp(t.data());
  }
  ~FakeHost() {
    // The error_code overload keeps a failed cleanup from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    fs::path p = fs::path(root) / rel;
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before a
    // reader opens the file.
    std::ofstream(p) << text;
  }
  std::string root;
};

// Three logical processors in two packages: 0 and 1 share physical id 0, and 2 has id 1.
const char kCpuInfo[] =
    "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 58\nmodel name\t: Test CPU A\n"
    "stepping\t: 9\ncpu MHz\t\t: 1995.381\nphysical id\t: 0\n\n"
    "processor\t: 1\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 58\nmodel name\t: Test CPU A\n"
    "stepping\t: 9\ncpu MHz\t\t: 1800.000\nphysical id\t: 0\n\n"
    "processor\t: 2\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 58\nmodel name\t: Test CPU B\n"
    "stepping\t: 9\ncpu MHz\t\t: 1700.000\nphysical id\t: 1\n\n";

TEST(SystemInfo, FactsFromTheHostTree) {
  FakeHost host;
  host.Write("proc/cpuinfo", kCpuInfo);
  host.Write("sys/class/dmi/id/bios_version", "V1.23\n");
  host.Write("sys/class/dmi/id/board_serial", "SN-42\n");
  host.Write("etc/os-release", "NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
  host.Write("proc/meminfo", "MemTotal:       24682084 kB\n");
  HWmiSystemInfo info(host.root, "zh_CN.GBK");
  ASSERT_TRUE(info.IsConnected());
  std::string s;
  ASSERT_TRUE(info.GetProcessorName(s));
  EXPECT_EQ(s, "Test CPU A\tTest CPU B\t");  // one per processor package
  s.clear();
  ASSERT_TRUE(info.GetProcessorId(s));
  // Family 6, model 58 (0x3A) and stepping 9 pack as the CPUID signature: extended model 3, family
  // 6, model A, stepping 9, giving 000306A9.
  EXPECT_EQ(s, "000306A9\t000306A9\t");
  s.clear();
  ASSERT_TRUE(info.GetBiosVersion(s));
  EXPECT_EQ(s, "V1.23\t");
  s.clear();
  ASSERT_TRUE(info.GetBoardSerialNumber(s));
  EXPECT_EQ(s, "SN-42\t");
  s.clear();
  ASSERT_TRUE(info.GetOsCaption(s));
  EXPECT_EQ(s, "Debian GNU/Linux 12 (bookworm)\t");
  EXPECT_EQ(info.GetOsLanguage(), "Chinese (PRC)");
  EXPECT_EQ(info.GetProcessorSpeedMHz(), 1700);  // the last instance wins
  // 24682084 kB / 1024 is 24103.6, cut to whole megabytes.
  EXPECT_EQ(info.GetPhysicalMemoryMB(), 24103);  // beyond 2 GiB: counted in 64 bits
  EXPECT_EQ(HWmiSystemInfo(host.root, "en_US.UTF-8").GetOsLanguage(), "English (United States)");
  EXPECT_EQ(HWmiSystemInfo(host.root, "de_DE").GetOsLanguage(), "Other");
}

TEST(SystemInfo, MemoryBlocksSumPastFourGiB) {
  FakeHost host;
  host.Write("proc/cpuinfo", kCpuInfo);
  host.Write("sys/devices/system/memory/block_size_bytes", "8000000\n");  // 128 MiB, hexadecimal
  // Block 47 is offline and must not count, so the sum is 47 * 128 = 6016 MB.
  for (int i = 0; i < 48; ++i)
    host.Write("sys/devices/system/memory/memory" + std::to_string(i) + "/online", i == 47 ? "0\n" : "1\n");
  // In kHz: 2400000 gives 2400 MHz, and it takes precedence over the 1700 in cpuinfo.
  host.Write("sys/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq", "2400000\n");
  HWmiSystemInfo info(host.root, "C");
  EXPECT_EQ(info.GetPhysicalMemoryMB(), 47 * 128);
  EXPECT_EQ(info.GetProcessorSpeedMHz(), 2400);
  std::string s;
  EXPECT_FALSE(info.GetBiosVersion(s));
  EXPECT_TRUE(s.empty());
}

TEST(SystemInfo, NoHostTreeMeansNoAnswers) {
  HWmiSystemInfo info("/nonexistent-halcyra-root");
  EXPECT_FALSE(info.IsConnected());
  std::string s;
  EXPECT_FALSE(info.GetProcessorId(s));
  EXPECT_FALSE(info.GetOsCaption(s));
  EXPECT_EQ(info.GetOsLanguage(), "Other");
  EXPECT_EQ(info.GetPhysicalMemoryMB(), 0);
  EXPECT_EQ(info.GetProcessorSpeedMHz(), 0);
  EXPECT_LT(info.LastResult(), 0);
}

// Real values differ by machine, so only their presence is checked.
TEST(SystemInfo, ThisHostAnswers) {
  HWmiSystemInfo info;
  ASSERT_TRUE(info.IsConnected());
  std::string s;
  EXPECT_TRUE(info.GetProcessorName(s));
  EXPECT_GT(info.GetPhysicalMemoryMB(), 0);
}

}  // namespace
