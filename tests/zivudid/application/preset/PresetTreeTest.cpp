// The preset tree as a whole: what a fresh start writes, what a restart reads
// back, the fallback copies, and the factory package.
#include <cstring>
#include <fstream>
#include <map>

#include "PresetFixture.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HOtherPresetServer.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetFramworkInterfaceImp.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/HPresetTransfer.h"
#include "zivudid/application/preset/HSettingsPresetServers.h"
#include "zivudid/application/preset/keypresets/HKeyPresetStores.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/application/preset/HPresetPaths.h"
#include "zivudid/framework/arch/HInputResManager.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {

// Runs the whole preset tree through its life on a temporary drive root: first start, edits,
// restart, damaged files, factory package and Setup. Most checks follow one pattern: change stores
// by mail or files by hand, make the tree again, and see what the stores read. Files are compared
// byte for byte by path. The message sink takes a plain function, so its texts gather in a global
// that has to be cleared before use.
std::vector<std::string> g_messages;
void Collect(const char* text) { g_messages.emplace_back(text); }

class PresetTree : public PresetFixture {
 protected:
  // The tree itself names its files, so a store that joins it is covered without a list to keep
  // here. Two stores that named the same file would show up as one entry, which the count of 86
  // would reveal.
  std::map<std::string, std::string> Snapshot() {
    std::vector<std::string> files;
    presets->CollectAllFilePaths(files);
    std::map<std::string, std::string> bytes;
    for (const std::string& f : files) bytes[f] = root.ReadFile(f);
    return bytes;
  }
};

TEST_F(PresetTree, AFreshStartWritesEveryStoreFileAndARestartReadsThemBackUnchanged) {
  // The probes are set before Start because Start builds the tree and writes its files.
  HPodProbeDirectory::GetInstance().SetProbeData({Probe(3), Probe(7)});
  Start();
  const auto first = Snapshot();
  // The locale, system data server's eleven, 12 exam modes x 5 and the rest.
  EXPECT_EQ(first.size(), 86u);
  // File and folder names go through the framework's alias tables.
  EXPECT_EQ(DataPath(presets->GetSystemServer()->GetSystemStore()), "D:\\T7\\Preset\\Current\\Preset10_22.PSD");
  EXPECT_EQ(DataPath(presets->GetPeriAndNetStore()->GetDicomStore()), "D:\\T7\\Preset\\Current\\Preset8_7.PSD");
  // One run of the reader checks them all: a process per file costs more
  // than the check.
  std::vector<std::string> args{Python3(), FormatsReader(), "psd-each", "--header", "--empty-values"};
  for (const auto& [path, bytes] : first) {
    ASSERT_GT(bytes.size(), 60u) << path;
    args.push_back(root.Host(path));
  }
  ProgramResult r = RunProgram(args, "", {}, true);
  EXPECT_EQ(r.status, 0) << r.out;
  // Every store saves what it read: the files come out byte for byte the same.
  Restart();
  std::vector<std::string> files;
  presets->CollectAllFilePaths(files);
  // The stores have read their files by now. Emptying the files means that what the walk writes
  // can come only from memory, and a store that saves nothing leaves an empty file that fails the
  // comparison.
  for (const std::string& f : files) root.WriteFile(f, "");
  ASSERT_TRUE(presets->GetSystemServer()->Save());  // no file of its own: nothing, and no harm
  // ForEachChild2 takes a function and a number, so the walk is a static method that can name
  // itself for the next level. Servers without a file are not saved, but their children are still
  // visited.
  struct Walk {
    static void Save(HObject* o, intptr_t) {
      if (HDataServerBase* s = AsDataServer(o)) {
        if (s->OwnsFile()) s->SaveToFile();
        s->ForEachChild2(&Walk::Save, 0);
      }
    }
  };
  presets->ForEachChild2(&Walk::Save, 0);
  EXPECT_EQ(Snapshot(), first);
}

TEST_F(PresetTree, EditsThroughTheStoresMailsSurviveARestart) {
  Start();
  Mail(SYSTEM_STORE_ID, 1141, 20, 4);
  // This store gets a save mail; the edits below are sent without one and must last through the
  // restart all the same.
  Mail(SYSTEM_STORE_ID, MAIL_PRESET_SAVE, 0, 0);
  OtherPresetRecord other{};
  // The record is stored whole, so it is fetched first and only one field is changed.
  Mail(OTHER_STORE_ID, MAIL_OTHER_RECORD, 24, &other);
  other.keyVolume = 3;
  Mail(OTHER_STORE_ID, MAIL_OTHER_RECORD, 20, &other);
  Mail(LAW_STORE_ID, MAIL_LAW_SET, 0, 2);
  Locale_Preset_Data locale;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 24, &locale);
  std::strcpy(locale.hospitalName, "St. Ives Clinic");
  locale.region = 7;
  Mail(LOCALE_STORE_ID, MAIL_LOCALE_RECORD, 20, &locale);
  Mail(PRINTER_STORE_ID, MAIL_PERI_STORE, 14, 9);
  // The probe goes in the high 16 bits and the pattern in the low ones: 147 * 65536 + 6 = 9633798.
  Mail(EXAM_MODE_MANAGER_ID, 1156, 4, (147 << 16) | 6);  // exam mode 4, probe 147: pattern 6
  Restart();
  EXPECT_EQ(presets->GetSystemServer()->GetSystemStore()->Record().defaultSpecies, 4);
  EXPECT_EQ(presets->GetSystemServer()->GetOtherStore()->Record().keyVolume, 3);
  EXPECT_EQ(Mail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0), 2);
  EXPECT_STREQ(presets->GetLocaleStore()->Record().hospitalName, "St. Ives Clinic");
  EXPECT_EQ(Mail(LOCALE_STORE_ID, MAIL_LOCALE_REGION, 24, 0), 7);
  EXPECT_EQ(presets->GetLocaleStore()->GetFactoryState(), 0);
  EXPECT_EQ(presets->GetPeriAndNetStore()->GetPrinterStore()->Word(PERI_BRIGHTNESS), 9);
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 4, 147), 6);
  // Exam mode 0 still answers 0 for the same probe, so the edit stayed in mode 4.
  EXPECT_EQ(Mail(EXAM_MODE_MANAGER_ID, 24579, 0, 147), 0);
}

TEST_F(PresetTree, ADamagedWorkingFileIsHealedFromTheFallbackCopyElseFromTheDefaults) {
  Start();
  Mail(SYSTEM_STORE_ID, 1141, 20, 2);
  Mail(SYSTEM_STORE_ID, MAIL_PRESET_SAVE, 0, 0);
  const std::string working = DataPath(presets->GetSystemServer()->GetSystemStore());
  const std::string fallback = "C:\\T7\\app\\Preset\\Current\\Factory\\Preset10_22.PSD";
  root.WriteFile(fallback, root.ReadFile(working));
  std::string damaged = root.ReadFile(working);
  // Byte 70 lies behind the header, so the damage is in the stored data and the header still looks
  // right.
  damaged[70] ^= 0x5A;
  root.WriteFile(working, damaged);
  Restart();
  EXPECT_EQ(presets->GetSystemServer()->GetSystemStore()->Record().defaultSpecies, 2);
  EXPECT_EQ(root.ReadFile(working), root.ReadFile(fallback));  // the working file is rewritten

  // With the working file unreadable and the fallback copy deleted, the defaults are what remains:
  // species 0 instead of 2. The file must be readable again afterwards.
  root.WriteFile(working, "not a preset file");
  HFsObj().DeleteFile(fallback.c_str());
  Restart();
  EXPECT_EQ(presets->GetSystemServer()->GetSystemStore()->Record().defaultSpecies, 0);
  EXPECT_EQ(ReadPsd(root.Host(working)).status, 0);

  // Restoring one block reads the factory copy and says when there is none.
  g_messages.clear();
  SetPresetMessageSink(&Collect);
  EXPECT_EQ(Mail(SYSTEM_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0), 0);
  // The sink outlasts this test unless it is taken out, so that happens before the assertion that
  // could end the test early.
  SetPresetMessageSink(nullptr);
  ASSERT_FALSE(g_messages.empty());
  EXPECT_EQ(g_messages.front(), "No Factory Data!");
}

TEST_F(PresetTree, TheFactoryPackageIsInstalledOnceAndARefusedOneLeavesNoFolder) {
  // A package of the working files of a first start.
  Start();
  std::vector<std::string> files;
  presets->CollectAllFilePaths(files);
  const std::string package = "C:\\T7\\app\\Preset\\Factory.PSD";
  // Header, kind and files go in that order. The folder given to the pack call is cut from the
  // paths, so Preset10_22.PSD is stored as "\Preset10_22.PSD".
  auto writePackage = [&](const char* version, const char* kind) {
    root.WriteFile(package, "");
    HFile out;
    ASSERT_TRUE(out.Open(package.c_str(), HFile::MODE_CREATE_TRUNCATE));
    uint8_t header[kPsdHeaderSize];
    BuildPsdHeader(header, version);
    ASSERT_EQ(out.Write(header, kPsdHeaderSize), kPsdHeaderSize);
    ASSERT_TRUE(WriteKindElement(out, kind));
    ASSERT_TRUE(PackFilesToDataSet(files, out, "D:\\T7\\Preset\\Current\\", nullptr, 0));
    out.Close();
  };
  // Kind 1Y is the one a peripheral export carries. It is refused here: the package file stays and
  // no Factory folder appears.
  writePackage("1L", "1Y");
  EXPECT_EQ(presets->InstallFactoryPackage(), 0);
  EXPECT_TRUE(PresetFileExists(package));
  EXPECT_FALSE(HFsObj().IsDirectory("C:\\T7\\app\\Preset\\Factory"));

  // 1V is the kind of a whole export. This time the answer is 1, and the package file is deleted
  // once its files are in place.
  writePackage("1L", "1V");
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_INSTALL_FACTORY, 0, 0), 1);
  EXPECT_FALSE(PresetFileExists(package));
  EXPECT_EQ(root.ReadFile("C:\\T7\\app\\Preset\\Factory\\Preset10_22.PSD"), root.ReadFile(DataPath(presets->GetSystemServer()->GetSystemStore())));
  // Installed once: a later package finds the folder filled and is dropped.
  writePackage("1L", "1V");
  // The answer is 0, as for the refused package, but here the package file is gone. The return
  // value alone does not tell the two cases apart.
  EXPECT_EQ(presets->InstallFactoryPackage(), 0);
  EXPECT_FALSE(PresetFileExists(package));
}

TEST_F(PresetTree, SetupIsEnteredOnceAndEndingItBroadcastsTheMeasurementChange) {
  Start();
  new HModeResManager(&sender);
  Mail(PRESET_MANAGER_ID, MAIL_SETUP, 0, 0);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 1);
  // The 1 sent here is what the broadcast at the end of Setup must carry as its data.
  Mail(PRESET_MANAGER_ID, MAIL_MEAS_PRESETS_CHANGED, 0, 1);
  // The message is built by hand, because the test has to look at its handled mark after the call.
  HMessage end(&sender, PRESET_MANAGER_ID, MAIL_END_SETUP, 0, 0);
  presets->OnMail(end);
  EXPECT_TRUE(IsHandled(end));
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_SETUP_ACTIVE, 0, 0), 0);
  HMessage posted;
  // The broadcast is posted, not sent, so it waits in the queue. The loop empties the queue, since
  // other mails may lie before it.
  bool broadcast = false;
  while (PopMail(posted))
    if (posted.mailId == MAIL_END_SETUP && posted.receiver == MAIL_BROADCAST) broadcast = posted.data == 1;
  EXPECT_TRUE(broadcast);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_EXAM_MODES_CHANGED, 9, 0), 0);
  EXPECT_EQ(Mail(PRESET_MANAGER_ID, MAIL_EXAM_MODES_CHANGED, 24, 0), 0);
}

}  // namespace
