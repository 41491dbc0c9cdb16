// The static data items and the version items: a data file is read on its
// first request and its checked payload handed out in place; a version item
// answers what its source reads; the last recorded start bounds the clock.
#include <gtest/gtest.h>

#include <string>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HInterrupt.h"
#include "support/TaggedElement.h"
#include "support/TempRoot.h"
#include "zivudid/component/Maintenance/HLogSysStat.h"
#include "zivudid/component/Maintenance/HSystemDataRegistry.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// An update-format data file: type, name, version, payload sum, payload.
std::string DataFile(const std::string& payload, const std::string& version, int32_t sumError = 0) {
  uint32_t sum = 0;
  for (unsigned char c : payload) sum += c;
  uint8_t b[4];
  PutBE32(b, sum + static_cast<uint32_t>(sumError));
  return TaggedElement(1, "FNT") + TaggedElement(3, "Grid") + (version.empty() ? "" : TaggedElement(4, version)) +
         TaggedElement(6, std::string(reinterpret_cast<char*>(b), 4)) + TaggedElement(7, payload);
}

constexpr const char* kPath = "C:\\data\\item.bin";
const std::string kPayload(300, 'p');

class StaticData : public ::testing::Test {
 protected:
  ~StaticData() override { HSystemDataManager::Instance().Clear(); }
  HSystemDataManager& registry = HSystemDataManager::Instance();
  TempRoot root;
};

TEST_F(StaticData, AMissingFileIsAskedForAgainUntilItIsThereThenThePayloadStaysInPlace) {
  registry.Register(kFontDataId, &CreateFileDataLoader, kPath);
  EXPECT_EQ(registry.GetData(kFontDataId), nullptr);
  root.WriteFile(kPath, DataFile(kPayload, "F1.2"));
  const void* data = registry.GetData(kFontDataId);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(data), kPayload.size()), kPayload);
  EXPECT_EQ(registry.GetData(kFontDataId), data);
  EXPECT_EQ(registry.GetSize(kFontDataId), 300);  // the payload, not the file
  EXPECT_EQ(registry.GetVersion(kFontDataId), "F1.2");
  EXPECT_STREQ(registry.GetName(kFontDataId), "Grid");
  // Let go, the item is read afresh.
  EXPECT_TRUE(registry.Unload(kFontDataId));
  root.WriteFile(kPath, DataFile(kPayload, "F1.3"));
  EXPECT_EQ(registry.GetVersion(kFontDataId), "F1.3");
}

TEST_F(StaticData, AFileFailingItsCheckGivesNoPayloadForTheRestOfTheRun) {
  root.WriteFile(kPath, DataFile(kPayload, "F1.2", 1));
  registry.Register(kFontDataId, &CreateFileDataLoader, kPath);
  EXPECT_EQ(registry.GetData(kFontDataId), nullptr);
  EXPECT_TRUE(registry.Load(kFontDataId));
  root.WriteFile(kPath, DataFile(kPayload, "F1.2"));
  EXPECT_EQ(registry.GetData(kFontDataId), nullptr);
}

TEST_F(StaticData, UnregisteredIdsAndFilesWithoutAVersion) {
  EXPECT_EQ(registry.GetData(1), nullptr);
  EXPECT_EQ(registry.GetSize(1), -1);
  EXPECT_EQ(registry.GetName(1), nullptr);
  EXPECT_EQ(registry.GetVersion(1), "NULL");
  EXPECT_FALSE(registry.Load(1));
  EXPECT_FALSE(registry.Unload(1));
  root.WriteFile(kPath, DataFile(kPayload, ""));
  registry.Register(kFontDataId, &CreateFileDataLoader, kPath);
  EXPECT_EQ(registry.GetVersion(kFontDataId), "");
}

class VersionItems : public ::testing::Test {
 protected:
  ~VersionItems() override {
    versions.Clear();
    HSystemDataManager::Instance().Clear();
  }
  HVersionItemManager& versions = HVersionItemManager::Instance();
  TempRoot root;
};

TEST_F(VersionItems, EachSourceReadsItsOwnKindOfFile) {
  root.WriteFile("D:\\pkg\\Version.txt", "1.2.3\r\n");
  root.WriteFile("D:\\up\\pkg.upd", DataFile(kPayload, "U7"));
  root.WriteFile(kPath, DataFile(kPayload, "S9"));
  HSystemDataManager::Instance().Register(0xF018, &CreateFileDataLoader, kPath);
  versions.Register(0xF000, "UPG Version", &CreateVersionSource<HVersionFromSystemSoft>, "ignored", 1);
  versions.Register(0xF0F0, "Image Data Version", &CreateVersionSource<HVersionFromDirFile>, "D:\\pkg\\", 0);
  versions.Register(0xF0F1, "Missing", &CreateVersionSource<HVersionFromDirFile>, "D:\\none\\", 0);
  versions.Register(0xF0F2, "From File", &CreateVersionSource<HVersionFromFile>, "D:\\up\\pkg.upd", 2);
  versions.Register(0xF018, "Font", &CreateVersionSource<HVersionFromStaticData>, nullptr, 1);
  EXPECT_EQ(versions.GetVersion(0xF000), "V2.3.30");
  EXPECT_EQ(versions.GetVersion(0xF0F0), "1.2.3\r\n");
  EXPECT_EQ(versions.GetVersion(0xF0F1), "?");
  EXPECT_EQ(versions.GetVersion(0xF0F2), "U7");
  EXPECT_EQ(versions.GetVersion(0xF018), "S9");
  // The folder's file is read on every request; the static data's version once.
  root.WriteFile("D:\\pkg\\Version.txt", "1.2.4");
  root.WriteFile(kPath, DataFile(kPayload, "S10"));
  HSystemDataManager::Instance().Unload(0xF018);
  EXPECT_EQ(versions.GetVersion(0xF0F0), "1.2.4");
  EXPECT_EQ(versions.GetVersion(0xF018), "S9");
}

TEST_F(VersionItems, TheFirstOfTwoItemsWithOneIdAnswersAndUnknownIdsHaveDefaults) {
  root.WriteFile("D:\\a\\Version.txt", "A");
  root.WriteFile("D:\\b\\Version.txt", "B");
  versions.Register(0xF0F4, "First", &CreateVersionSource<HVersionFromDirFile>, "D:\\a", 0);
  versions.Register(0xF0F4, "Second", &CreateVersionSource<HVersionFromDirFile>, "D:\\b\\", 2);
  EXPECT_EQ(versions.GetVersion(0xF0F4), "A");
  EXPECT_STREQ(versions.GetName(0xF0F4), "First");
  EXPECT_EQ(versions.GetShowMode(0xF0F4), 0);
  std::vector<int32_t> visited;
  versions.ForEach([](int32_t id, void* ids) { static_cast<std::vector<int32_t>*>(ids)->push_back(id); }, &visited);
  EXPECT_EQ(visited, (std::vector<int32_t>{0xF0F4, 0xF0F4}));
  EXPECT_EQ(versions.GetVersion(0xF0F3), "");
  EXPECT_EQ(versions.GetName(0xF0F3), nullptr);
  EXPECT_EQ(versions.GetShowMode(0xF0F3), 1);
}

constexpr const char* kSystemLog = "D:\\T7\\USERDATA\\Log\\SystemStat\\SystemLog.txt";

HDateTime ClockAt(int32_t hour, int32_t minute, int32_t second, int32_t ms = 0) {
  return HDateTime(HDate::HDateYMD(2026, 5, 4), HTime::HTimeHMS(hour, minute, second, ms));
}

class LastStartup : public ::testing::Test {
 protected:
  LastStartup() {
    HEnvironmentConfig::Instance().Reset();
    HLastStartupTime::Instance().Reset();
  }
  ~LastStartup() override { HLastStartupTime::Instance().Reset(); }
  TempRoot root;
};

TEST_F(LastStartup, AWholeLogsFirstLineIsAStart) {
  root.WriteFile(kSystemLog, "2026-05-04\t10:20:30\tSystem startup\r\n");
  const HDateTime before = ClockAt(10, 20, 29);
  EXPECT_FALSE(HLastStartupTime::Instance().IsClockPlausible(&before));
}

TEST_F(LastStartup, AClockASecondBeforeTheLastStartIsWrongTheSameSecondIsNot) {
  root.WriteFile(kSystemLog,
                 "2026-05-04\t09:00:00\tSystem startup\r\n2026-05-04\t09:30:00\tSystem shutdown\r\n"
                 "2026-05-04\t10:20:30\tSystem startup\r\n");
  HLastStartupTime& last = HLastStartupTime::Instance();
  const HDateTime before = ClockAt(10, 20, 29, 999), same = ClockAt(10, 20, 30, 500), dayBefore = ClockAt(10, 20, 30).AddDays(-1);
  EXPECT_FALSE(last.IsClockPlausible(&before));
  EXPECT_FALSE(last.IsClockPlausible(&dayBefore));
  EXPECT_TRUE(last.IsClockPlausible(&same));
  // Once found, the start is not read again.
  root.WriteFile(kSystemLog, "");
  EXPECT_FALSE(last.IsClockPlausible(&before));
}

TEST_F(LastStartup, LogsThatNameNoWholeStartLeaveTheClockPlausible) {
  const HDateTime early = ClockAt(0, 0, 1);
  // The tail's first line is cut inside its date.
  const std::string cut = "2026-05-04\t10:20:30\tSystem startup\r\n" + std::string(480, 'x') + "\r\n";
  const std::string cases[] = {"", "2026-05-04\t10:20:30\tSystem shutdown\r\n", cut,
                               "x\r\nnot a date\tSystem startup\r\n", "x\r\n2026-13-04\t10:20:30\tSystem startup\r\n"};
  for (const std::string& log : cases) {
    HLastStartupTime::Instance().Reset();
    root.WriteFile(kSystemLog, log);
    EXPECT_TRUE(HLastStartupTime::Instance().IsClockPlausible(&early)) << log.substr(0, 40);
  }
}

}  // namespace
