/*
 * Drives two preset stores by mails and checks what they put on file and what they read back.
 * StoresRoot makes both stores under one parent, and making it a second time over the same
 * TempRoot acts as a restart; tests therefore keep the first root in an inner scope and build
 * another after it. Two writer classes place files of different content at the stores' own paths,
 * for the next StoresRoot to load. The files are judged by a separate Python reader and not by the
 * stores' own code. The AppStoresInTree tests run on the whole preset tree of PresetFixture
 * instead.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/HexText.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "PresetFixture.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/Gui/HBodyMarkPresetParamImp.h"
#include "zivudid/application/preset/HAppTempStore.h"
#include "zivudid/application/preset/HExamModeStore.h"
#include "zivudid/application/preset/HExamPodMap.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

// Steps on by one character, so overlapping finds count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Writes "AppTemp.PSD" with its own schema: the body-mark table without its
// fourth column for the rows of the first kind.
class OtherAppTempWriter : public HMetaDataPresetServer {
 public:
  // Key, folder and file name have to match those of the temporary-data store, so that SaveToFile
  // below the same root lands on the path which that store loads from.
  explicit OtherAppTempWriter(HObject* parent) : HMetaDataPresetServer(parent, 0, 2057) {
    SetKeyName("AppTempPreset");
    SetFolderName("AppTemp\\");
    SetFileName("AppTemp.PSD");
  }
  // The flag withFourth is read on each call, so a test sets it before SaveToFile. The column
  // arrays are static, the table list is needed only until BuildMetaTables returns. The home and
  // language tables are left out altogether, which the loading store has to cope with.
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override {
    static const MetaColumnDescriptor three[] = {
        {1, "imgmode", META_INT, 0, 0, 0}, {2, "ctrlindex", META_INT, 0, 0, 0}, {3, "xposi", META_INT, 0, 0, 0}};
    static const MetaColumnDescriptor four[] = {{1, "imgmode", META_INT, 0, 0, 0},
                                                {2, "ctrlindex", META_INT, 0, 0, 0},
                                                {3, "xposi", META_INT, 0, 0, 0},
                                                {4, "yposi", META_INT, 0, 0, 0}};
    static const MetaColumnDescriptor ids[] = {{1, "CmtFuncIdList", META_INT, 0, 0, 0}};
    const MetaTableDescriptor tables[] = {{3, "BMKPosi", withFourth ? four : three, uint8_t(withFourth ? 4 : 3)},
                                          {2, "CmtFuncIdList", ids, 1}};
    auto list = std::make_unique<MetaTableSet>();
    BuildMetaTables(*list, tables, 2);
    return list;
  }
  // Each cell holds 10 * row + column, so a value tells where it came from. The id table gets 1,
  // 11 and 21 in its single column; the last body-mark row gets 21, 22, 23 and, with the fourth
  // column, 24.
  void PrepareTable(MetaTable& t) override {
    for (int32_t i = 0; i < 3; ++i) {
      auto row = t.CreateRow();
      for (int32_t c = 1; c <= static_cast<int32_t>(t.Columns().size()); ++c) row->SetValue(c, MetaValue::Int(10 * i + c));
      t.AddRow(std::move(row));
    }
  }
  void ApplyRow(const MetaTable&, const MetaRow&, int32_t) override {}
  void SetDefaults() override {}
  bool withFourth = false;
};

// Writes "EOD.PSD" with key and value records of its own choosing.
class EodWriter : public HDataServerBase {
 public:
  explicit EodWriter(HObject* parent) : HDataServerBase(parent, 0, 1104) {
    SetKeyName("EOD_COMMON_DATA");
    SetFolderName("EOD\\");
    SetFileName("EOD.PSD");
  }
  bool WriteOwnRecords(HIOBuffer& s) override {
    // Writes the low byte first: 777, which is 0x0309, goes out as 09 03.
    auto u16 = [&](uint32_t tag, uint16_t v) {
      uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
      return WritePresetRecord(s, tag, 2, b);
    };
    bool ok = WritePresetGroupStart(s, 0x00804001);
    ok = ok && u16(0x00804003, 777);  // a value before any key
    // Each value is its key plus 100, so key 49 carries 149. Keys 50 to 60 lie past the fifty the
    // store holds and must be ignored, like the 777 above that follows no key. The four-byte key 5
    // below comes last and turns that entry's 105 into 999.
    for (uint16_t k = 0; k <= 60; ++k) ok = ok && u16(0x00804002, k) && u16(0x00804003, static_cast<uint16_t>(k + 100));
    uint8_t four[4] = {5, 0, 0, 0};
    ok = ok && WritePresetRecord(s, 0x00804002, 4, four) && u16(0x00804003, 999);  // a key of the wrong size
    return ok && WritePresetEndRecord(s, 0x00804001);
  }
  void OnBlockRead() override {}
  void SetDefaults() override {}
};

// The two stores as the common data manager holds them, under a root of
// their own, so that a test can make them again as a restart does.
class StoresRoot : public HDataServerBase {
 public:
  // Root flag and folder are set before the stores are made, because the stores find their paths
  // through this parent and load during construction: a test reads the saved data right after
  // making a StoresRoot, with no load call between.
  StoresRoot() : HDataServerBase(nullptr, 0, 1036) {
    SetRootFolder(true);
    SetFolderName("D:\\T7\\Preset\\Current\\CommonData\\");
    map = new HExamPodMapCommonServer(this, EXAM_POD_MAP_COMMON_ID, 1104);
    app = new HAppPresetSvr4tmpData(this, APP_TEMP_STORE_ID, 2057);
  }
  bool WriteOwnRecords(HIOBuffer&) override { return true; }
  void OnBlockRead() override {}
  void SetDefaults() override {}
  HExamPodMapCommonServer* map;
  HAppPresetSvr4tmpData* app;
};

class AppStores : public ::testing::Test {
 protected:
  // Drive mapping and interface holder are shared by the whole process, so what an earlier test
  // left in them is cleared first.
  void SetUp() override {
    HDrvSymbol::Instance().ResetToHostDefaults();
    GetPresetFramworkInterfaceHolder().Destroy();
  }
  // The store names its own path, which root.Host turns into a place under the scratch root. When
  // the reader fails, its output comes back behind "BAD ", so a failed comparison shows the
  // reason.
  std::string Psd(HDataServerBase& s) {
    char path[kPresetPathBuffer];
    s.GetDataFilePath(path, sizeof path);
    ProgramResult r = RunProgram({Python3(), FormatsReader(), "psd", root.Host(path)});
    return r.status == 0 ? r.out : "BAD " + r.out;
  }
  TempRoot root;
};

}  // namespace

using AppStoresInTree = PresetFixture;

// A fresh installation: the preset tree makes both stores under the exam-mode
// common data, and each writes its defaults at once.
TEST_F(AppStoresInTree, FreshInstallationStartsWithTheDefaultsAndWritesThem) {
  HExammodeCommonDataMng& mng = *Start().GetExamModeManager()->GetCommonData();
  HAppPresetSvr4tmpData& app = *mng.GetAppTempPreset();
  EXPECT_EQ(&app, FindObjectById(APP_TEMP_STORE_ID));
  EXPECT_EQ(mng.GetExamPodMapCommon(), FindObjectById(EXAM_POD_MAP_COMMON_ID));
  EXPECT_EQ(app.GetHomePosition().x, 0);
  EXPECT_FALSE(app.GetMenuLanguage());
  EXPECT_TRUE(app.GetFunctionIds().empty());
  EXPECT_TRUE(app.GetBodyMarkPositions().empty());
  EXPECT_EQ(app.GetObjectKind(), kDataServerKind);
  EXPECT_EQ(mng.GetExamPodMapCommon()->GetObjectKind(), kDataServerKind);
  // The four tables, the two single-row tables with their row.
  auto psdOf = [&](HDataServerBase* s) {
    ProgramResult r = ReadPsd(root.Host(DataPath(s)));
    return r.status == 0 ? r.out : "BAD " + r.out;
  };
  std::string psd = psdOf(&app);
  for (const char* name : {"CommHome", "BMKPosi", "CommentMenuLang", "CmtFuncIdList"})
    EXPECT_NE(psd.find("0100C003 = " + HexText(std::string(name) + '\0')), std::string::npos) << name << "\n" << psd;
  EXPECT_EQ(Count(psd, "0100C00E"), 2u) << "one row each for the home position and the language";
  // The map group: fifty key and value records.
  std::string eod = psdOf(mng.GetExamPodMapCommon());
  EXPECT_EQ(Count(eod, "00804002 = "), 50u) << eod;
  EXPECT_NE(eod.find("00804002 = 3100\n"), std::string::npos) << "key 49, little-endian";
}

// The drawers' prompts by their states' keys come in the current language;
// a key the table lacks leaves the state its own prompt.
TEST_F(AppStoresInTree, TheDrawersPromptsAreTranslatedByTheirStatesKeys) {
  Start();
  HShapeDrawerInterface* face = GetShapeDrawerInterfaceHolder().Get();
  ASSERT_NE(face, nullptr);
  static const char kEnglish[] = "[Set] End point;[Update] Switch";
  // Original and translation stand one after the other, each closed by a zero byte; the length is
  // passed because the text holds zeros inside. The string stays in scope until UnloadLanguage.
  std::string dictionary = std::string(kEnglish) + '\0' + "[Set] Point final;[Update] Changer" + '\0';
  LoadDictionary(dictionary.data(), static_cast<int64_t>(dictionary.size()));
  EXPECT_STREQ(face->GetDrawerPrompt("HTwoAnchorDrawerState1 Switch"), "[Set] Point final;[Update] Changer");
  EXPECT_STREQ(face->GetDrawerPrompt("HAreaCrossDrawerState3 Switch"), "[Set] End point of the second line;[Update] Switch")
      << "no translation: the table's text";
  EXPECT_EQ(face->GetDrawerPrompt("HNoSuchState Switch"), nullptr);
  EXPECT_EQ(face->GetDrawerPrompt(nullptr), nullptr);
  // After unloading, the same key gives the English text again, and the translation does not reach
  // later tests.
  UnloadLanguage();
  EXPECT_STREQ(face->GetDrawerPrompt("HTwoAnchorDrawerState1 Switch"), kEnglish);
}

TEST_F(AppStores, MailsSetTheDataAndItSurvivesARestart) {
  {
    StoresRoot mng;
    HObject sender;
    EXPECT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_MODIFIED, 0, 0), 0);
    // The mail carries a pointer to this word, not the word itself. The halves are signed 16-bit
    // numbers: 0x0005 gives x = 5 and 0xFFFF gives y = -1.
    uint32_t word = 0xFFFF0005;  // x in the low, y in the high half
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_HOME, 0, reinterpret_cast<intptr_t>(&word));
    auto* home = reinterpret_cast<const HCommentHome*>(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_HOME, 0, 0));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->x, 5);
    EXPECT_EQ(home->y, -1);
    // Every bit counts for the flag: 0x100 has a zero low byte, so a store that cut the value to
    // eight bits would read it as off.
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_MENU_LANGUAGE, 0, 0x100);
    EXPECT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_MENU_LANGUAGE, 0, 0), 1);
    std::vector<int32_t> ids = {7, -3, 7};
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_FUNCTION_IDS, 0, reinterpret_cast<intptr_t>(&ids));
    std::vector<HBodyMarkPosiMng::PosiPara> marks = {{1, 2, -30, 40}, {5, 6, 7, 8}};
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_BODYMARKS, 0, reinterpret_cast<intptr_t>(&marks));
    EXPECT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_MODIFIED, 0, 0), 1);
    // Null data changes nothing.
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_FUNCTION_IDS, 0, 0);
    sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_HOME, 0, 0);
    EXPECT_EQ(mng.app->GetFunctionIds().size(), 3u);
    // Other mails go to the preset framework: here its save command.
    ASSERT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_PRESET_SAVE, 0, 0), 1);
    // The saved "homey" column holds -1.
    EXPECT_NE(Psd(*mng.app).find("0100C010 = ffffffff"), std::string::npos);
  }
  StoresRoot again;
  HObject sender;
  const HAppPresetSvr4tmpData& app = *again.app;
  EXPECT_EQ(app.GetHomePosition().x, 5);
  EXPECT_EQ(app.GetHomePosition().y, -1);
  EXPECT_TRUE(app.GetMenuLanguage());
  auto* ids = reinterpret_cast<const std::vector<int32_t>*>(
      sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_FUNCTION_IDS, 0, 0));
  EXPECT_EQ(*ids, (std::vector<int32_t>{7, -3, 7}));
  auto* marks = reinterpret_cast<const std::vector<HBodyMarkPosiMng::PosiPara>*>(
      sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_GET_BODYMARKS, 0, 0));
  ASSERT_EQ(marks->size(), 2u);
  EXPECT_EQ((*marks)[0].xposi, -30);
  EXPECT_EQ((*marks)[1].ctrlindex, 6);
  EXPECT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_MODIFIED, 0, 0), 0) << "loading does not set it";
  // An empty id list empties the store's list and counts as a change.
  std::vector<int32_t> none;
  // A pointer to an empty vector is a real value and clears the list, unlike the null data above,
  // which is ignored.
  sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_SET_FUNCTION_IDS, 0, reinterpret_cast<intptr_t>(&none));
  EXPECT_TRUE(app.GetFunctionIds().empty());
  EXPECT_EQ(sender.SendMail(APP_TEMP_STORE_ID, MAIL_APPTEMP_MODIFIED, 0, 0), 1);
}

// The body-mark layer's placements through the application's interface:
// on file as soon as they are saved (the program may end any way), back
// after a restart in their order, and nothing moves while the application
// says it is not up.
TEST_F(AppStores, BodyMarkPlacementsSavedThroughTheInterfaceAreOnFileAtOnce) {
  // Stands in for the application object, found by its id. The interface asks it by mail whether
  // the application is up, and a test switches the answer through present.
  struct App : HObject {
    App() : HObject(nullptr, APPLICATION_OBJECT_ID) {}
    void OnMail(HMessage& r) override { r.result = r.mailId == APP_MAIL_IS_PRESENT ? present : 0; }
    intptr_t present = 1;
  } application;
  HBodyMarkPresetParamInterfaceImp imp;
  const HBodyMarkPresetParamInterface::Placements saved = {{12, 0, -30, 40}, {0, 1, 500, 7}};
  std::string file;
  {
    StoresRoot mng;
    file = Psd(*mng.app);
    imp.SavePlacements(saved);
    EXPECT_NE(Psd(*mng.app), file) << "written at once";
    file = Psd(*mng.app);
    // Saving the same placements again must leave the file's content as it is, with no rows added.
    imp.SavePlacements(saved);
    EXPECT_EQ(Psd(*mng.app), file);
    application.present = 0;
    imp.SavePlacements({});
    EXPECT_EQ(mng.app->GetBodyMarkPositions(), saved) << "switched off: nothing is saved";
    application.present = 1;
  }
  StoresRoot again;
  HBodyMarkPresetParamInterface::Placements list = {{9, 9, 9, 9}};
  application.present = 0;
  imp.LoadPlacements(list);
  EXPECT_EQ(list.size(), 1u) << "switched off: the list stays";
  application.present = 1;
  imp.LoadPlacements(list);
  EXPECT_EQ(list, saved) << "only the stored records, in their order";
  ASSERT_NE(imp.GetStoredPlacements(), nullptr);
  // The interface hands out the store's own vector and no copy, so the pointer is good only as
  // long as the store lives.
  EXPECT_EQ(imp.GetStoredPlacements(), &again.app->GetBodyMarkPositions());
}

TEST_F(AppStores, BodyMarkRowsWithoutAllFourColumnsAreDropped) {
  {
    StoresRoot mng;
    // The stores of this root have already loaded, so the writer's file takes effect with the next
    // StoresRoot. Its three-column rows carry no yposi, and the store drops them whole.
    OtherAppTempWriter three(&mng);
    ASSERT_TRUE(three.SaveToFile());
  }
  {
    StoresRoot mng;
    EXPECT_TRUE(mng.app->GetBodyMarkPositions().empty());
    // The other tables keep their rows; a file without the home and the
    // language rows leaves them as they were made.
    EXPECT_EQ(mng.app->GetFunctionIds(), (std::vector<int32_t>{1, 11, 21}));
    EXPECT_EQ(mng.app->GetHomePosition().x, 0);
    OtherAppTempWriter four(&mng);
    four.withFourth = true;
    ASSERT_TRUE(four.SaveToFile());
  }
  StoresRoot mng;
  const auto& marks = mng.app->GetBodyMarkPositions();
  ASSERT_EQ(marks.size(), 3u);
  EXPECT_EQ(marks[2].imgmode, 21);
  EXPECT_EQ(marks[2].yposi, 24);
}

TEST_F(AppStores, ExamMapLoadsOnlyTheKeysItHoldsAndKeepsItsDefaultsAcrossAnEmptySave) {
  {
    StoresRoot mng;
    EodWriter writer(&mng);
    ASSERT_TRUE(writer.SaveToFile());
  }
  HObject sender;
  {
    StoresRoot mng;
    HExamPodMapCommonList list;
    // The list starts with an entry of its own, to show that parameter 24 replaces the caller's
    // content: exactly fifty items come back. Parameter 20 goes the other way, from the caller's
    // list into the store.
    list.Set(9, 9);
    sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 24, reinterpret_cast<intptr_t>(&list));
    const auto& items = list.Items();
    ASSERT_EQ(items.size(), 50u) << "keys 50 to 60 of the file are not taken";
    EXPECT_EQ(items[0]->value, 100);
    EXPECT_EQ(items[49]->examMode, 49);
    EXPECT_EQ(items[49]->value, 149);
    EXPECT_EQ(items[5]->value, 999) << "a four-byte key record counts by its low 16 bits";
    // Parameter 21 does nothing; 20 takes the list and saves it.
    HExamPodMapCommonList empty;
    sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 21, reinterpret_cast<intptr_t>(&empty));
    EXPECT_EQ(mng.map->List().Items().size(), 50u);
    sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 20, reinterpret_cast<intptr_t>(&empty));
    // Null data with parameter 20 is ignored, so the list stays as the mail before left it, empty.
    sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_COMMON_LIST, 20, 0);
    EXPECT_TRUE(mng.map->List().Items().empty());
    EXPECT_EQ(Psd(*mng.map).find("00804001"), std::string::npos) << "no map group at all";
  }
  StoresRoot mng;
  // The file holds no map group, so loading overwrites nothing and the fifty default entries with
  // value 0 remain. An empty list therefore does not survive a restart.
  ASSERT_EQ(mng.map->List().Items().size(), 50u);
  EXPECT_EQ(mng.map->List().Items()[7]->value, 0);
}

TEST_F(AppStores, PatternNamesAreTheHundredDefaults) {
  StoresRoot mng;
  // Three entries go in and a hundred come out: the store sets the size of the caller's vector
  // itself. The second mail, with null data, must do no harm.
  std::vector<HExamPodDesc> names(3);
  HObject sender;
  sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_PATTERNS, 0, reinterpret_cast<intptr_t>(&names));
  sender.SendMail(EXAM_POD_MAP_COMMON_ID, MAIL_POD_PATTERNS, 0, 0);
  ASSERT_EQ(names.size(), 100u);
  EXPECT_EQ(names[0].pattern, 0);
  EXPECT_STREQ(names[0].name, "Pattern 0");
  EXPECT_STREQ(names[99].text, "Pattern 99");
  EXPECT_EQ(names[99].pattern, 99);
}
