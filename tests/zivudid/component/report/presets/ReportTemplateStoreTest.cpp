// The report template store through its preset file: the template and item
// tables byte for byte against golden dumps for no, one and three templates,
// read back into equal templates and trees; the store's mails; damaged and
// foreign blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/report/presets/HReportCustomStudies.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {

// The tree as ids in document order, groups' children in brackets, with
// each item's measurement id and side/position properties.
std::string TreeText(const HReportItemDataDef* item) {
  std::string s = std::to_string(item->GetId()) + ":" + std::to_string(item->GetMeasId());
  for (int32_t key : {REPORT_PROP_SIDE, REPORT_PROP_POSITION})
    if (item->HasProperty(key)) s += "/" + std::to_string(item->GetProperty(key));
  if (item->GetChildCount() == 0) return s;
  s += "[";
  for (int32_t i = 0; i < item->GetChildCount(); ++i) s += (i ? " " : "") + TreeText(item->GetChild(i));
  return s + "]";
}

std::string Fields(const HReportTemplate& t) {
  return t.id + "|" + t.name + "|" + t.userPath + "|" + std::to_string(t.ssFlag) + std::to_string(t.source) +
         std::to_string(t.ftMask) + std::to_string(t.ftFlag) + std::to_string(t.oaFlag) + std::to_string(t.ntFlag) +
         std::to_string(t.uwFlag) + std::to_string(t.udFlag) + "|" + std::to_string(t.application) + "|" +
         std::to_string(t.imagesPerRow) + "|" + TreeText(t.GetReportItemRoot());
}

HReportItemDataDef* Item(int32_t id, int32_t type, int32_t measId, int32_t side = -1, int32_t position = -1) {
  HReportItemDataDef* item = CreateReportItem(id, ("item " + std::to_string(id)).c_str(), "", type, measId);
  item->AddProperty(REPORT_PROP_SIDE, side);
  item->AddProperty(REPORT_PROP_POSITION, position);
  return item;
}

// Three templates: the second empty, the first with a study of two items
// (one sided) and a nested group, the third with one item.
void Fixture(HReportTemplateList& list, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    auto* t = new HImpReportTemplate("KEY" + std::to_string(k), "Template " + std::to_string(k));
    t->userPath = "T" + std::to_string(k) + ".xml";
    t->application = k == 0 ? 10 : 18;
    t->imagesPerRow = static_cast<int32_t>(k) + 1;
    t->ftMask = k == 2 ? 5 : 0;
    t->ftFlag = t->ftMask != 0;
    t->uwFlag = k == 1;
    if (k == 0) {
      HReportItemDataDef* study = t->AddItem(t->GetReportItemRoot(), Item(900100, REPORT_ITEM_GROUP, 0));
      t->AddItem(study, Item(900101, REPORT_ITEM_MEASURE, 900101, 2, 3));
      HReportItemDataDef* inner = t->AddItem(study, Item(900102, REPORT_ITEM_GROUP, 0));
      t->AddItem(inner, Item(900103, REPORT_ITEM_MEASURE, 900103));
      t->AddItem(study, Item(900104, REPORT_ITEM_MEASURE, 900104));
    } else if (k == 2) {
      t->AddItem(t->GetReportItemRoot(), Item(900200, REPORT_ITEM_MEASURE, 900200, 1, 1));
    }
    list.push_back(t);
  }
}

std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReportTemplateStore : public ::testing::Test {
 protected:
  void SetUp() override { GetPresetFramworkInterfaceHolder().Set(new HPsdHeader); }
  void TearDown() override { GetPresetFramworkInterfaceHolder().Destroy(); }

  // A preset tree of its own: the report presets' file with the store in it.
  struct Tree {
    Tree() : root(0x100, "D:\\T7\\Preset\\"), file(&root, 0, 1103, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD"),
             store(new HReportTemplatePresetServer(&file, 0)) {}
    HPresetRootServer root;
    HPlainDataServer file;
    HReportTemplatePresetServer* store;
  };
  std::string PathOf(HDataServerBase& s) {
    char path[kPresetPathBuffer] = {};
    EXPECT_TRUE(s.GetDataFilePath(path, sizeof path));
    return temp.Host(path);
  }
  TempRoot temp;
};

TEST_F(ReportTemplateStore, TheTablesAreTheGoldenBytesAndReadBackIntoEqualTemplates) {
  for (size_t count : {0u, 1u, 3u}) {
    SCOPED_TRACE(count);
    HReportTemplateList list;
    Fixture(list, count);
    std::string written;
    {
      Tree tree;
      tree.store->GetTemplateData().ReplaceStoredTemplates(list);
      ASSERT_TRUE(tree.file.SaveToFile());
      const ProgramResult xxd = RunProgram({"/usr/bin/xxd", PathOf(tree.file)});
      ASSERT_EQ(xxd.status, 0);
      const std::string golden = std::string(HALCYRA_SOURCE_DIR) + "/tests/zivudid/component/report/presets/golden/templates_" +
                                 std::to_string(count) + ".xxd";
      EXPECT_EQ(xxd.out, ReadHost(golden)) << golden;
      written = ReadHost(PathOf(tree.file));
    }
    Tree again;
    ASSERT_TRUE(again.file.LoadDataFile());
    const HReportTemplateList& read = again.store->GetTemplateData().Stored();
    ASSERT_EQ(read.size(), list.size());
    for (size_t k = 0; k < list.size(); ++k) EXPECT_EQ(Fields(*read[k]), Fields(*list[k]));
    // The working copies follow the file, and a second save gives the same bytes.
    EXPECT_EQ(again.store->GetTemplateData().Working().size(), list.size());
    ASSERT_TRUE(again.file.SaveToFile());
    EXPECT_EQ(ReadHost(PathOf(again.file)), written);
    DeleteReportTemplates(list);
  }
}

TEST_F(ReportTemplateStore, AFreshStoreHoldsTheShippedTemplatesWithTheirFiles) {
  Tree tree;
  const HReportTemplateList& stored = tree.store->GetTemplateData().Stored();
  ASSERT_FALSE(stored.empty());
  for (const HReportTemplate* t : stored) {
    EXPECT_FALSE(t->id.empty());
    EXPECT_EQ(SafeTemplateFileName(t->userPath), t->userPath) << t->name;
  }
  EXPECT_EQ(DefaultReportTemplateKey(4), "OB_DOG");
  EXPECT_EQ(DefaultReportTemplateKey(999), "");
}

TEST_F(ReportTemplateStore, NormalizingKeepsTheCurrentPackageAndPutsTheOthersInRange) {
  const struct {
    int32_t source, application, perRow;
    int32_t wantSource, wantApplication, wantPerRow;
  } cases[] = {{1, 18, 2, 1, 18, 2}, {0, 19, 7, 1, 2, 2}, {2, -1, 0, 2, 2, 2}, {3, 0, 4, 1, 0, 4}, {1, 17, 1, 1, 17, 1}};
  HReportTemplateList list;
  for (const auto& c : cases) {
    auto* t = new HImpReportTemplate;
    t->source = c.source;
    t->application = c.application;
    t->imagesPerRow = c.perRow;
    list.push_back(t);
  }
  HReportTemplatePresetDataPersistenceProxy proxy;
  proxy.SetTemplateList(&list);
  proxy.NormalizeTemplates();
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i]->source, cases[i].wantSource) << i;
    EXPECT_EQ(list[i]->application, cases[i].wantApplication) << i;
    EXPECT_EQ(list[i]->imagesPerRow, cases[i].wantPerRow) << i;
  }
  DeleteReportTemplates(list);
}

TEST_F(ReportTemplateStore, MailsAnswerFromTheWorkingCopiesAndRefuseMoreThanFifty) {
  Tree tree;
  HReportTemplateList list;
  Fixture(list, 3);
  list[1]->id = "IMTReportTemplate";
  auto mail = [&](int32_t id, const void* data) {
    HMessage m{};
    m.mailId = id;
    m.data = reinterpret_cast<intptr_t>(data);
    tree.store->OnMail(m);
    return m.result;
  };
  EXPECT_EQ(mail(RPT_TEMPLATE_MAIL_SET, &list), 1);
  const std::string imt = "IMTReportTemplate", unknown = "NONE";
  EXPECT_EQ(mail(RPT_TEMPLATE_MAIL_HAS, &imt), 1);
  EXPECT_EQ(mail(RPT_TEMPLATE_MAIL_HAS, &unknown), 0);
  std::unique_ptr<HReportTemplate> copy(reinterpret_cast<HReportTemplate*>(mail(RPT_TEMPLATE_MAIL_COPY_OF_KEY, &imt)));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name, "IMT Report");
  EXPECT_EQ(tree.store->GetTemplateData().Working()[1]->name, "Template 1") << "the held template keeps its name";
  std::unique_ptr<HReportTemplate> fresh(reinterpret_cast<HReportTemplate*>(mail(RPT_TEMPLATE_MAIL_COPY_OF_KEY, &unknown)));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->id, "NONE");
  EXPECT_TRUE(fresh->HasNoItems());
  // The save reached the file: a new tree reads the three.
  {
    Tree again;
    ASSERT_TRUE(again.file.LoadDataFile());
    EXPECT_EQ(again.store->GetTemplateData().Stored().size(), 3u);
  }
  HReportTemplateList many;
  for (int i = 0; i < 51; ++i) many.push_back(new HImpReportTemplate("K" + std::to_string(i), "n"));
  EXPECT_EQ(mail(RPT_TEMPLATE_MAIL_SET, &many), 0);
  EXPECT_EQ(tree.store->GetTemplateData().Working().size(), 3u);
  delete many.back();
  many.pop_back();
  EXPECT_EQ(mail(RPT_TEMPLATE_MAIL_SET, &many), 1) << "fifty are taken";
  HReportTemplateList copies;
  mail(RPT_TEMPLATE_MAIL_COPY_WORKING, &copies);
  EXPECT_EQ(copies.size(), 50u);
  DeleteReportTemplates(copies);
  DeleteReportTemplates(many);
  DeleteReportTemplates(list);
}

// Item rows whose parent is not in the tree stay with the template (and are
// written back); a row naming an id the tree holds already, or an unknown
// registered measurement text, is dropped.
TEST_F(ReportTemplateStore, ItemRowsOutsideTheTreeAreKeptOrDropped) {
  HReportTemplateList list;
  list.push_back(new HImpReportTemplate("K", "n"));
  auto table = CreateItemTable(0);
  auto row = [&](int32_t id, int32_t type, int32_t parent, const char* uid) {
    auto r = table->CreateRow();
    r->SetValue(0, MetaValue::Int(id));
    r->SetValue(1, MetaValue::Int(type));
    r->SetValue(2, MetaValue::Int(parent));
    r->SetValue(3, MetaValue::Int(id));
    r->SetValue(9, MetaValue::Text(uid));
    table->AddRow(std::move(r));
  };
  row(900300, REPORT_ITEM_GROUP, 0, "");
  row(900301, REPORT_ITEM_MEASURE, 900300, "");
  row(900301, REPORT_ITEM_MEASURE, 900300, "");       // the same id again
  row(900302, REPORT_ITEM_MEASURE, 900300, "1.2.3.4.unknown");
  row(900303, REPORT_ITEM_MEASURE, 777, "");          // no such parent
  MetaTableSet set;
  set.Add(CreateTemplateTable());
  set.Add(std::move(table));
  HReportTemplatePresetDataPersistenceProxy proxy;
  proxy.SetTemplateList(&list);
  proxy.LoadTable(set, 1);
  EXPECT_EQ(TreeText(list[0]->GetReportItemRoot()), "0:0[900300:900300/0/0[900301:900301/0/0]]");
  ASSERT_EQ(list[0]->GetItemManager()->Orphans().size(), 1u);
  EXPECT_EQ(list[0]->GetItemManager()->Orphans()[0]->GetId(), 900303);
  auto back = proxy.BuildItemTableSet(0);
  EXPECT_EQ(back->At(0)->Rows().size(), 3u) << "the orphan is written back";
  DeleteReportTemplates(list);
}

// A data block of a table no description declared adds nothing and does not
// stop the load; the rest of the file is read.
TEST_F(ReportTemplateStore, AnUndeclaredTableAddsNothingAndTheLoadGoesOn) {
  HReportTemplateList list;
  Fixture(list, 1);
  {
    Tree tree;
    tree.store->GetTemplateData().ReplaceStoredTemplates(list);
    ASSERT_TRUE(tree.file.SaveToFile());
  }
  // The item table's type (2) in its data block becomes 9, which no
  // description declares; the checksum is made again.
  Tree other;
  const std::string path = PathOf(other.file);
  std::string bytes = ReadHost(path);
  const std::string typeRecord("\x0b\xc0\x00\x01\x04\x00\x00\x00\x02\x00\x00\x00", 12);
  const size_t at = bytes.find(typeRecord);
  ASSERT_NE(at, std::string::npos);
  bytes[at + 8] = 9;
  bytes[at + 12 + 8] = 'X';  // and its name, so neither finds the table
  uint32_t sum = PresetChecksum(reinterpret_cast<const uint8_t*>(bytes.data()) + 60, bytes.size() - 60);
  for (int i = 0; i < 4; ++i) bytes[56 + i] = static_cast<char>((sum >> (8 * i)) & 0xFF);
  std::ofstream(path, std::ios::binary) << bytes;
  Tree again;
  ASSERT_TRUE(again.file.LoadDataFile());
  ASSERT_EQ(again.store->GetTemplateData().Stored().size(), 1u);
  EXPECT_TRUE(again.store->GetTemplateData().Stored()[0]->HasNoItems());
  DeleteReportTemplates(list);
}

}  // namespace

// The working copies the reports print carry the definitions' current names;
// the stored templates keep what the file holds until they are committed.
TEST_F(ReportTemplateStore, TheWorkingCopiesNameTheirItemsAfterTheDefinitions) {
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(101699)) LoadBuiltinDefinitions();
  if (!HMeasDefManagerEx::Instance().FindRptStudyDef(109900)) BuildStandardMeasDefinitions({});
  HReportTemplateList list;
  auto* t = new HImpReportTemplate("KEY", "Template");
  HReportItemDataDef* study = t->AddItem(t->GetReportItemRoot(), CreateReportItem(900100, "old", "SID.OB.Dog.Sac", REPORT_ITEM_GROUP, 0));
  HReportItemDataDef* item = CreateReportItem(900101, "stale", "GYN.Ovary.L", REPORT_ITEM_MEASURE, 101699);
  item->AddProperty(REPORT_PROP_SIDE, 2);
  t->AddItem(study, item);
  list.push_back(t);
  Tree tree;
  HReportTemplatePresetDataCompatibleInterface& data = tree.store->GetTemplateData();
  data.ReplaceStoredTemplates(list);
  data.RebuildWorkingTemplates();
  const HReportItemDataDef* working = data.Working()[0]->FindItem(900101);
  ASSERT_NE(working, nullptr);
  EXPECT_EQ(std::string(working->GetName()),
            std::string(Translate("Right")) + " " + HMeasPoolDefEx::GetInstance()->FindItemDef(101699)->GetName());
  EXPECT_STREQ(data.Working()[0]->FindItem(900100)->GetName(), Translate("Gestational Sac"));
  EXPECT_STREQ(data.Stored()[0]->FindItem(900101)->GetName(), "stale");
  DeleteReportTemplates(list);
}

// Through the preset data interface: the whole list as one table set read
// back by another data object into equal templates, which stay whole when
// the set is gone; the mail form of handing an edited list over. A data
// object that keeps the per-table defaults writes and reads nothing table by
// table.
TEST_F(ReportTemplateStore, TheWholeTableSetReadsBackIntoEqualTemplatesThroughTheInterface) {
  HReportTemplateList list;
  Fixture(list, 3);
  HReportTemplatePresetDataCompatibleInterface source, target;
  source.ReplaceStoredTemplates(list);
  HReportPresetDataInterface& from = source;
  HReportPresetDataInterface& to = target;
  std::unique_ptr<MetaTableSet> set = from.BuildTableSet();
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Count(), 4u);
  to.LoadTableSet(*set);
  set.reset();
  ASSERT_EQ(target.Stored().size(), list.size());
  for (size_t k = 0; k < list.size(); ++k) EXPECT_EQ(Fields(*target.Stored()[k]), Fields(*list[k]));

  HMessage mail;
  mail.data = reinterpret_cast<intptr_t>(&list);
  to.SetPresetData(mail);
  EXPECT_EQ(mail.result, 1);
  EXPECT_EQ(target.Working().size(), 3u);
  to.Reset();
  EXPECT_EQ(to.GetTemplateCount(), 0);

  struct OneSet final : HReportCustomStudyDataInterface {
    void OnLoadFinished() override {}
    void SetPresetData(HMessage&) override {}
    void GetPresetData(HMessage&) override {}
    std::unique_ptr<MetaTableSet> BuildTableSet() override { return nullptr; }
    void LoadTableSet(const MetaTableSet&) override {}
    void Reset() override {}
  } studies;
  HReportPresetDataInterface& plain = studies;
  EXPECT_EQ(plain.BuildItemTableSet(0), nullptr);
  EXPECT_EQ(plain.BuildTemplateTableSet(), nullptr);
  EXPECT_EQ(plain.GetTemplateCount(), 0);
  DeleteReportTemplates(list);
}

// Templates exchanged as a file of their own: three templates exported and
// imported on a fresh machine come back equal with their switches and item
// trees, and that machine's export of them is the same file byte for byte
// (cmp). Importing appends after what the list held; a preset file of
// another block, or none at all, adds nothing.
TEST_F(ReportTemplateStore, AnExportedTemplateFileImportsIntoEqualTemplatesAndExportsTheSameFile) {
  const std::string path = "D:\\Exchange\\templates.rpt";
  HReportTemplateList list;
  Fixture(list, 3);
  HReportTemplateExportService exporter(list, path);
  ASSERT_TRUE(RunPresetService(exporter));
  const std::string first = temp.Host(path);
  {
    TempRoot fresh;
    fresh.WriteFile(path, ReadHost(first));
    HReportTemplateList imported;
    imported.push_back(new HImpReportTemplate("HELD", "Held"));
    HReportTemplateImportService importer(imported, path);
    ASSERT_TRUE(RunPresetService(importer));
    ASSERT_EQ(imported.size(), 4u);
    EXPECT_EQ(imported[0]->id, "HELD");
    for (size_t k = 0; k < list.size(); ++k) EXPECT_EQ(Fields(*imported[k + 1]), Fields(*list[k])) << k;
    HReportTemplateList again(imported.begin() + 1, imported.end());
    HReportTemplateExportService second(again, "D:\\Exchange\\again.rpt");
    ASSERT_TRUE(RunPresetService(second));
    const ProgramResult same = RunProgram({"cmp", first, fresh.Host("D:\\Exchange\\again.rpt")});
    EXPECT_EQ(same.status, 0) << same.out;
    DeleteReportTemplates(imported);

    // The report presets' own file is a block of another server.
    Tree tree;
    ASSERT_TRUE(tree.file.SaveToFile());
    HReportTemplateList none;
    HReportTemplateImportService foreign(none, [&] {
      char p[kPresetPathBuffer] = {};
      EXPECT_TRUE(tree.file.GetDataFilePath(p, sizeof p));
      return std::string(p);
    }());
    RunPresetService(foreign);
    EXPECT_TRUE(none.empty());
    HReportTemplateImportService missing(none, "D:\\Exchange\\missing.rpt");
    EXPECT_FALSE(RunPresetService(missing));
    EXPECT_TRUE(none.empty());
  }
  DeleteReportTemplates(list);
}

// The custom report studies beside the templates in the report presets'
// file: a tree handed in (26598) is kept as a copy, written as one "CS"
// table in pre-order, read back by a later start and handed out (26597) as
// an equal tree; 26464 leaves the root alone before a reload; rows whose
// parent is missing are kept and written back.
class CustomStudies : public ReportTemplateStore {
 protected:
  struct Tree : ReportTemplateStore::Tree {
    Tree() : studies(new HReportCustomStudyPresetServer(&file, 0)) {}
    HReportCustomStudyPresetServer* studies;
  };
  static void Mail(HReportCustomStudyPresetServer& s, int32_t id, HReportItemManager* items) {
    HMessage mail(nullptr, 0, id, 0, reinterpret_cast<intptr_t>(items));
    s.OnMail(mail);
  }
  static std::string Held(HReportCustomStudyPresetServer& s) {
    HCompatibleItemManager copy;
    Mail(s, RPT_CUSTOM_STUDY_MAIL_GET, &copy);
    return TreeText(copy.GetRoot());
  }
};

TEST_F(CustomStudies, AStudyTreeTravelsThroughTheFileAndComesBackEqual) {
  // Two sibling studies: the second follows the first one's leaves, so its
  // row's parent (the root) is not the row before it.
  HCompatibleItemManager edited;
  HReportItemDataDef* root = edited.GetRoot();
  HReportItemDataDef* first = edited.AttachChild(root, Item(900100, REPORT_ITEM_GROUP, 0));
  edited.AttachChild(first, Item(900101, REPORT_ITEM_MEASURE, 900101, 2, 3));
  HReportItemDataDef* inner = edited.AttachChild(first, Item(900102, REPORT_ITEM_GROUP, 0));
  edited.AttachChild(inner, Item(900103, REPORT_ITEM_MEASURE, 900103));
  HReportItemDataDef* second = edited.AttachChild(root, Item(900110, REPORT_ITEM_GROUP, 0));
  edited.AttachChild(second, Item(900111, REPORT_ITEM_MEASURE, 900111, 1, 1));
  const std::string tree = TreeText(root);
  ASSERT_EQ(tree, "0:0[900100:0[900101:900101/2/3 900102:0[900103:900103]] 900110:0[900111:900111/1/1]]");
  {
    Tree t;
    EXPECT_EQ(Held(*t.studies), "0:0") << "a new store holds the root alone";
    Mail(*t.studies, RPT_CUSTOM_STUDY_MAIL_SET, &edited);
    // The store's tree is its own copy.
    edited.RemoveItem(second, 0);
    EXPECT_EQ(Held(*t.studies), tree);
    auto set = t.studies->GetData().BuildTableSet();
    ASSERT_EQ(set->Count(), 1u);
    EXPECT_EQ(set->At(0)->GetName(), "CS");
    EXPECT_EQ(set->At(0)->GetType(), kCustomStudyTableType);
    EXPECT_EQ(set->At(0)->Rows().size(), 6u);
    ASSERT_TRUE(t.file.SaveToFile());
  }
  Tree later;
  ASSERT_TRUE(later.file.LoadDataFile());
  EXPECT_EQ(Held(*later.studies), tree);
  // A reload starts from the root: the stored studies come once.
  Mail(*later.studies, MEAS_MAIL_RELOAD, nullptr);
  EXPECT_EQ(Held(*later.studies), "0:0");
  ASSERT_TRUE(later.file.LoadDataFile());
  EXPECT_EQ(Held(*later.studies), tree);
  // Mails without a tree change nothing.
  Mail(*later.studies, RPT_CUSTOM_STUDY_MAIL_SET, nullptr);
  Mail(*later.studies, RPT_CUSTOM_STUDY_MAIL_GET, nullptr);
  EXPECT_EQ(Held(*later.studies), tree);
}

TEST_F(CustomStudies, RowsWithoutTheirParentAreKeptAndAnEmptyTableChangesNothing) {
  HReportCustomStudyDataCompatibleInterface data;
  MetaTableSet empty;
  empty.Add(CreateCustomStudyTable());
  data.LoadTableSet(empty);
  EXPECT_EQ(TreeText(data.Items().GetRoot()), "0:0");
  auto table = CreateCustomStudyTable();
  const auto row = [&](int32_t id, int32_t type, int32_t parent) {
    auto r = table->CreateRow();
    r->SetValue(0, MetaValue::Int(id));
    r->SetValue(1, MetaValue::Int(type));
    r->SetValue(2, MetaValue::Int(parent));
    r->SetValue(3, MetaValue::Int(id));
    table->AddRow(std::move(r));
  };
  row(900300, REPORT_ITEM_GROUP, 0);
  row(900301, REPORT_ITEM_MEASURE, 900300);
  row(900303, REPORT_ITEM_MEASURE, 777);  // no such parent
  MetaTableSet set;
  set.Add(std::move(table));
  data.LoadTableSet(set);
  EXPECT_EQ(TreeText(data.Items().GetRoot()), "0:0[900300:900300/0/0[900301:900301/0/0]]");
  ASSERT_EQ(data.Items().Orphans().size(), 1u);
  EXPECT_EQ(data.BuildTableSet()->At(0)->Rows().size(), 3u) << "the orphan is written back";
  // The same rows again add nothing twice.
  data.LoadTableSet(set);
  EXPECT_EQ(data.BuildTableSet()->At(0)->Rows().size(), 3u);
  data.Reset();
  EXPECT_EQ(TreeText(data.Items().GetRoot()), "0:0");
  EXPECT_TRUE(data.Items().Orphans().empty());
}

namespace {

// The user's studies beside the templates in the report presets' file.
class ReportCustomStudyStore : public ::testing::Test {
 protected:
  void SetUp() override { GetPresetFramworkInterfaceHolder().Set(new HPsdHeader); }
  void TearDown() override { GetPresetFramworkInterfaceHolder().Destroy(); }
  struct Tree {
    Tree()
        : root(0x100, "D:\\T7\\Preset\\"), file(&root, 0, 1103, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD"),
          templates(new HReportTemplatePresetServer(&file, 0)), studies(new HReportCustomStudyPresetServer(&file, 0)) {}
    HPresetRootServer root;
    HPlainDataServer file;
    HReportTemplatePresetServer* templates;
    HReportCustomStudyPresetServer* studies;
  };
  // Pre-order "name<parent id" of every item below the root.
  static std::vector<std::string> Rows(const HReportItemDataDef* parent) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
      const HReportItemDataDef* c = parent->GetChild(i);
      out.push_back(std::string(c->GetName()) + "<" + std::to_string(parent->GetId()) + "#" +
                    std::to_string(c->GetMeasId()));
      for (const std::string& r : Rows(c)) out.push_back(r);
    }
    return out;
  }
  TempRoot temp;
};

// A tree handed in by mail is written with the file and read back whole
// (a study inside a study included); a copy handed out keeps the ids; a
// reload starts from an empty tree.
TEST_F(ReportCustomStudyStore, TheStudiesHandedInAreStoredAndReadBackWithTheirTree) {
  HCompatibleItemManager edited;
  HReportItemDataDef* organs = edited.AttachChild(edited.GetRoot(), CreateReportItem(5001, "Organs", "", REPORT_ITEM_GROUP, 0));
  edited.AttachChild(organs, CreateReportItem(5002, "Spleen", "ABD.Spleen", REPORT_ITEM_MEASURE, 101288));
  HReportItemDataDef* inner = edited.AttachChild(organs, CreateReportItem(5003, "Inner", "", REPORT_ITEM_GROUP, 0));
  edited.AttachChild(inner, CreateReportItem(5004, "GB", "ABD.GB", REPORT_ITEM_MEASURE, 101283));
  edited.AttachChild(edited.GetRoot(), CreateReportItem(5005, "Empty", "", REPORT_ITEM_GROUP, 0));
  const std::vector<std::string> want = Rows(edited.GetRoot());
  ASSERT_EQ(want.size(), 5u);
  {
    Tree tree;
    HMessage set(nullptr, 0, RPT_CUSTOM_STUDY_MAIL_SET, 0, reinterpret_cast<intptr_t>(&edited));
    tree.studies->OnMail(set);
    ASSERT_TRUE(tree.file.SaveToFile());
  }
  Tree again;
  ASSERT_TRUE(again.file.LoadDataFile());
  HCompatibleItemManager copy;
  HMessage get(nullptr, 0, RPT_CUSTOM_STUDY_MAIL_GET, 0, reinterpret_cast<intptr_t>(&copy));
  again.studies->OnMail(get);
  EXPECT_EQ(Rows(copy.GetRoot()), want);
  ASSERT_NE(copy.FindItem(5003), nullptr) << "a nested study is found by its id";
  HMessage reload(nullptr, 0, MEAS_MAIL_RELOAD, 0, 0);
  again.studies->OnMail(reload);
  EXPECT_EQ(again.studies->GetData().Items().GetRoot()->GetChildCount(), 0);
}

}  // namespace
