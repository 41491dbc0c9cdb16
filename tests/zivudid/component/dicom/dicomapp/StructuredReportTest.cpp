// The structured report: its code tables and text forms, the identifier
// table's lookups, the templates' context groups, includes, parameters and
// key pretreatment, and the report of an exam made with the shipped tables,
// which DCMTK's dsrdump and dciodvfy read and whose measured values, units
// and modifiers are those of the exam.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRCreater.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRIdLibrary.h"
#include "zivudid/component/dicom/dicomapp/src/SRToolkit/HDcmSRMeasMapping.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomStructuredReport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "support/DogExamInfo.h"
#include "support/UserGaTable.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HDBMeasManage.h"
#include "zivudid/component/measure/HDcmSRMeasInfo.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/HMeasRowData.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/measure/model/HGestation.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HWinFile.h"

namespace {

namespace fs = std::filesystem;
using namespace SRToolkit;

std::string Text(const DcmItem& item, uint16_t g, uint16_t e) {
  std::string v;
  item.FindString(g, e, v);
  return v;
}

TEST(SRCodes, TextFormsAndTablesGiveTheirCodes) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  struct Parse {
    const char* text;
    bool ok;
    HDcmSRCode code;
  };
  for (const Parse& p : {Parse{"a,b", false, {"x", "x", "x"}}, Parse{"a,b,", true, {"a", "b", ""}},
                         Parse{",,", true, {"", "", ""}},
                         Parse{"F12013-31,KELD,CUA by BPD,HC, Hadlock 1984", true,
                               {"F12013-31", "KELD", "CUA by BPD,HC, Hadlock 1984"}}}) {
    HDcmSRCode code{"x", "x", "x"};
    EXPECT_EQ(ParseCode(p.text, code), p.ok) << p.text;
    EXPECT_EQ(code, p.code) << p.text;
  }
  struct Unit {
    int32_t unit;
    const char *value, *meaning;
  };
  for (const Unit& u : {Unit{13000, "1", "no units"}, Unit{3001, "cm", "centimeter"}, Unit{0, "1", "undef"},
                        Unit{5004, "1", "undef"}, Unit{17002, "cm/s", "centimeter/second"}, Unit{21000, "d", "Day"}}) {
    HDcmSRCode code;
    ASSERT_TRUE(GetUnitCode(u.unit, code));
    EXPECT_EQ(code, (HDcmSRCode{u.value, "UCUM", u.meaning})) << u.unit;
  }
  HDcmSRCode code;
  EXPECT_TRUE(GetDerivationCode(6, code));
  EXPECT_EQ(code.meaning, "Calculated");
  code = {};
  EXPECT_FALSE(GetDerivationCode(0, code));
  EXPECT_FALSE(GetLateralityCode("l", code));
  EXPECT_FALSE(GetLateralityCode("LR", code));
  EXPECT_TRUE(GetLateralityCode("R", code));
  EXPECT_EQ(code, (HDcmSRCode{"G-A100", "SRT", "Right"}));
  EXPECT_FALSE(GetImageModeCode("2D mode ", code));
  // Code meanings are cut at 64 characters, not before.
  for (size_t length : {64u, 65u, 70u}) {
    DcmItem item;
    WriteCodeToItem(&item, "v", "s", std::string(length, 'm'));
    EXPECT_EQ(Text(item, 0x0008, 0x0104).size(), 64u) << length;
  }
}

TEST(SRCodes, TableTextsNormaliseAndSplitAsTheReadersDo) {
  std::string t = " \"a , b,\tc, d\" ";
  NormalizeText(t);
  EXPECT_EQ(t, "a,b,c, d");
  std::string name = "keep", value = "keep";
  EXPECT_FALSE(ParseKeyValue("=x", name, value));
  EXPECT_FALSE(ParseKeyValue(" n =", name, value));
  EXPECT_EQ(name, "n");
  std::map<std::string, std::string> pairs;
  ParseKeyValueList("b=2;;a=1;b=3;c", pairs);
  EXPECT_EQ(pairs, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  EXPECT_EQ(WriteKeyValueList(pairs), "a=1;b=2");
  uint32_t n = 9;
  EXPECT_TRUE(ParseUnsigned("ab-12cd34", n));
  EXPECT_EQ(n, 12u);
  EXPECT_FALSE(ParseUnsigned("none", n));
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(IsDigitOrUnderscoreText(" 12_3 "));
  EXPECT_FALSE(IsDigitOrUnderscoreText("12a"));
}

// A drive tree with DICOMCONFIG naming C:\cfg and the tables given.
class SRTables : public ::testing::Test {
 protected:
  SRTables() {
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nDICOMCONFIG=C:\\cfg\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
  }
  ~SRTables() override { HEnvironmentConfig::Instance().Reset(); }
  void Table(const char* name, const std::string& text) { root.WriteFile(std::string("C:\\cfg\\") + name, text); }
  TempRoot root;
};

TEST_F(SRTables, IdentifiersAreFoundByTheirKeyRulesAndConceptFilters) {
  Table("SRPropertyTable.txt",
        "SRID\tConcept\tSide\tMode\r\n"
        "// a comment line\r\n"
        "GA\t\"18185-9 , LN, Gestational Age\"\r\n"
        "GA.LMP\t11885-1,LN,Gestational Age by LMP\r\n"
        "X-L\t1,99T,Left X\tL\r\n"
        "X\t1,99T,X\tU\tB\r\n"
        "Y\t1,99T,X\tR\tB\r\n"
        "PS\t2,99T,Velocity\r\n"
        "W\t3,99T,Wide\ta\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tcut off\r\n");
  HDcmSRIdLibrary library;
  library.LoadPropertyTable("C:\\cfg\\SRPropertyTable.txt");
  struct Lookup {
    const char *id, *found;
  };
  for (const Lookup& l : {Lookup{"GA.HD-U-U-U-U-1", "GA"}, Lookup{"GA.LMP-U", "GA.LMP"}, Lookup{"GA.", nullptr},
                          Lookup{"A.PS", "PS"}, Lookup{"V.CCA.PS-R", "PS"}, Lookup{"Z-L", nullptr}, Lookup{"Z", nullptr}}) {
    const HDcmSRIdLibrary::Record* r = library.FindPropertyRecord(l.id);
    EXPECT_EQ(r ? r->at(0) : "(none)", l.found ? l.found : "(none)") << l.id;
  }
  HDcmSRCode code;
  ASSERT_TRUE(library.GetConceptName("GA.HD", code));
  EXPECT_EQ(code, (HDcmSRCode{"18185-9", "LN", "Gestational Age"})) << "parts trimmed, quotes gone";
  std::string text;
  EXPECT_FALSE(library.GetProperty("W", 14, text));
  ASSERT_TRUE(library.GetProperty("W", 13, text));
  EXPECT_EQ(text, "l") << "the 14th tab ends the line";
  std::vector<std::string> ids;
  library.FindIdsByConceptAndProperties({"1", "99T", "X"}, "", ids);
  EXPECT_EQ(ids, (std::vector<std::string>{"X", "Y"}));
  ids.clear();
  library.FindIdsByConceptAndProperties({"1", "99T", "X"}, "Side=R;Side=U;Nothing=1", ids);
  EXPECT_EQ(ids, std::vector<std::string>{"Y"}) << "a name's first value counts; unknown names are ignored";
  EXPECT_EQ(library.RecordCount(), 8u) << "the final line break gives an empty record";
}

// Context groups name each other; a chain resolves at any depth, a cycle
// stops and a missing group leaves nothing.
TEST_F(SRTables, ContextGroupReferencesResolveAndCyclesStop) {
  Table("CIDs.txt",
        "//A\r\nx\t1\tone\r\n//B\r\nA\r\ny\t2\ttwo\r\nnowhere\r\n//C\r\nB\r\n//L1\r\nL2\r\nz\t3\tthree\r\n//L2\r\nL1\r\n");
  HDcmSRIdLibrary library;
  HDcmSRTemplateReader reader(library);
  reader.ReadContextGroups("CIDs.txt");
  reader.ResolveGroupReferences();
  const auto entries = [&](const char* id) {
    DcmSRContextGroup g;
    std::vector<std::string> codes;
    if (reader.FindContextGroup(id, g))
      for (const HDcmSRCode& c : g.m_lstLines) codes.push_back(c.Text());
    return codes;
  };
  EXPECT_EQ(entries("A"), std::vector<std::string>{"1,x,one"});
  EXPECT_EQ(entries("B"), (std::vector<std::string>{"1,x,one", "2,y,two"}));
  EXPECT_EQ(entries("C"), (std::vector<std::string>{"1,x,one", "2,y,two"}));
  EXPECT_EQ(entries("L1"), std::vector<std::string>{"3,z,three"}) << "the cycle back to L1 is dropped";
  EXPECT_EQ(entries("L2"), std::vector<std::string>{"3,z,three"});
}

// The reader takes the configuration folder once, when it is made: a later
// change of the setting does not move a report half-way; without the
// setting it is the built-in folder.
TEST_F(SRTables, TheReaderOpensItsTablesInTheFolderItWasMadeWith) {
  Table("CIDs.txt", "//A\r\nx\t1\tone\r\n");
  HDcmSRIdLibrary library;
  HDcmSRTemplateReader reader(library);
  EXPECT_EQ(reader.ConfigDir(), "C:\\cfg");
  HEnvironmentConfig::Instance().Reset();
  std::unique_ptr<HFile> file = reader.OpenConfigFile("CIDs.txt");
  ASSERT_NE(file, nullptr);
  std::vector<std::string> lines;
  ReadTableLines(*file, lines);
  EXPECT_EQ(lines.front(), "//A\r");
  EXPECT_FALSE(file->IsOpen());
  EXPECT_EQ(reader.OpenConfigFile("OB_TIDs.txt"), nullptr);
  EXPECT_EQ(HDcmSRTemplateReader(library).ConfigDir(), "C:\\T7\\app\\DCM\\");
}

// Templates: a parameter bound by an include, a context group that stands
// for one row per code (each with its own copy of the rows below it), a
// key filter that splits a row per identifier, a side patched into its
// template's first row, and a template that includes itself (left out).
TEST_F(SRTables, TemplatesInstantiateExpandAndPretreatTheirRows) {
  Table("SRPropertyTable.txt",
        "SRID\tConcept\tSide\r\nD1\t10,99T,Dist\tL\r\nD2\t10,99T,Dist\tR\r\nL\t20,99T,Side\tL\r\nN\t30,99T,Count\r\n");
  Table("CIDs.txt", "//777\r\nS\tc1\tFirst\r\nS\tc2\tSecond\r\n");
  Table("OB_TIDs.txt",
        "//5000\r\n"
        "1\t\t\tCONTAINER\t1,99T,Root\r\n"
        "2\t>\tCONTAINS\tINCLUDE\t6000\t\t\t\t#Title=5,99T,Section\r\n"
        "3\t>\tCONTAINS\tINCLUDE\t7000\r\n"
        "4\t>\tCONTAINS\tINCLUDE\t8000\r\n"
        "5\t>\tCONTAINS\tINCLUDE\t5000\r\n"
        "//6000\r\n"
        "1\t\t\tCONTAINER\t#Title\r\n"
        "2\t>\tCONTAINS\tNUM\t10,99T,Dist\t\t\t\t\t30,99T,Count\r\n"
        "//7000\r\n"
        "1\t\t\tCODE\t777\r\n"
        "2\t>\tHAS PROPERTIES\tTEXT\t9,99T,Note\r\n"
        "//8000\r\n"
        "1\t\t\tMEASNUM\t10,99T,Plain\t\t\t\t\t\tP-R\r\n"
        "2\t>\tHAS CONCEPT MOD\tLATER\t20,99T,Side\r\n");
  HDcmSRIdLibrary library;
  library.LoadPropertyTable("C:\\cfg\\SRPropertyTable.txt");
  HDcmSRTemplateReader reader(library);
  ASSERT_TRUE(reader.LoadTables("5000"));
  ASSERT_TRUE(reader.PretreatTemplates("5000"));
  std::vector<std::string> dump;
  std::istringstream lines(reader.DumpText());
  for (std::string line; std::getline(lines, line);) dump.push_back(line);
  EXPECT_EQ(dump, (std::vector<std::string>{
                      "6000_1_1",
                      "1\t\t\tCONTAINER\t5,99T,Section\t\t\t\t\t",
                      "2\t>\tCONTAINS\tNUM\t10,99T,Dist\t\t\t\tN-U-U-U-U\tD1-U-U-U-U",
                      "2\t>\tCONTAINS\tNUM\t10,99T,Dist\t\t\t\tN-U-U-U-U\tD2-U-U-U-U",
                      "7000_1_1",
                      "1\t\t\tCODE\tc1,S,First\t1\t\t\t\t",
                      "2\t>\tHAS PROPERTIES\tTEXT\t9,99T,Note\t\t\t\t\t",
                      "1\t\t\tCODE\tc2,S,Second\t1\t\t\t\t",
                      "2\t>\tHAS PROPERTIES\tTEXT\t9,99T,Note\t\t\t\t\t",
                      "8000_1_1",
                      "1\t\t\tMEASNUM\t10,99T,Plain\t\t\t\t\tP-L-U-U-U",
                      "5000",
                      "1\t\t\tCONTAINER\t1,99T,Root\t\t\t\t\t",
                      "2\t>\tCONTAINS\tINCLUDE\t6000_1_1\t\t\t\t\t",
                      "3\t>\tCONTAINS\tINCLUDE\t7000_1_1\t\t\t\t\t",
                      "4\t>\tCONTAINS\tINCLUDE\t8000_1_1\t\t\t\t\t",
                  }))
      << reader.DumpText();
}

// A template's first row that would patch the row before it has none to
// patch: it patches nothing, and the row after it keeps its own side.
// The measured values become records by the item and formula tables: keys
// carry the qualifiers' letters; the first formula line of a method wins;
// an age of "-1" gives no age record and one of 98 days a record whose only
// source is its value; a calculated value ends up linked to the stored
// records of the sources that have a row; a composite age's formula must
// match its table text exactly; a comment's bytes 7 and 8 read as "<=" and
// ">=".
TEST_F(SRTables, TheSwitcherMakesRecordsByItsTables) {
  Table("MeasIDMap.txt",
        "// id\tkey\tsuffix\tkind\tsite\tpackage\n"
        "100\tHD\t\t2\t\tOB\n"
        "101\tBD\t\t2\t\tOB\n"
        "200\tEFW\t\t3\t\tOB\n"
        "-3\tCUA\t\t5\t\tOB\n"
        "300\tNOTE\t\t10\t\tOB\textra\n");
  Table("Formula.txt", "7\tGA\tF-1,99T,first\n7\tGA\tF-2,99T,second\n9\tEFW\tF-9,99T,weight\n");
  const HDcmSRIdLibrary library;
  const HDcmSRIdMapTable maps;
  HDcmSRMeasInfoSwitcher switcher(library, maps);
  const auto value = [](int32_t id, const char* v) {
    HDcmSRMeasInfo m;
    m.m_nItemId = id;
    m.m_strValues[0] = v;
    m.m_bValueValid[0] = 1;
    return m;
  };
  HDcmSRMeasInfo hd = value(100, "2.0");
  hd.m_nLoc = 1;
  hd.m_strGA = "98";
  hd.m_nGAMethodId = 7;
  HDcmSRMeasInfo bd = value(101, "1.5");
  bd.m_strGA = "-1";
  HDcmSRMeasInfo efw = value(200, "310");
  efw.m_nMethodId = 9;
  efw.m_vnSourceIds = {100, 101, 555};
  HDcmSRMeasInfo exact = value(-3, "60"), blank = value(-3, "61");
  exact.m_nFetus = 1;
  exact.m_strFormula = "11.19+0.070*HC*FL+0.2630*HC";
  blank.m_nFetus = 2;
  blank.m_strFormula = "11.19+0.070*HC*FL+0.2630*HC ";
  HDcmSRMeasInfo note = value(300, "x");
  note.m_strValues[1] = std::string("GA ") + '\x08' + " 20";
  HDcmSRAppInfoSet set;
  switcher.Switch({hd, bd, efw, exact, blank, note}, set);

  const HDcmSRAppInfo* hdRecord = set.Find("HD-L-U-U-U");
  ASSERT_NE(hdRecord, nullptr);
  const HDcmSRAppInfo* age = set.Find("GA.HD-L-U-U-U");
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->m_strValues[0], "98");
  EXPECT_EQ(age->m_nUnits[0], 21000);
  EXPECT_EQ(age->m_strEquationCode, "F-1,99T,first");
  EXPECT_EQ(age->m_vpSources, std::vector<HDcmSRAppInfo*>{const_cast<HDcmSRAppInfo*>(hdRecord)});
  EXPECT_NE(set.Find("BD-U-U-U-U"), nullptr);
  EXPECT_EQ(set.Find("GA.BD-U-U-U-U"), nullptr);
  const HDcmSRAppInfo* weight = set.Find("EFW-U-U-U-U");
  ASSERT_NE(weight, nullptr);
  EXPECT_EQ(weight->m_strEquationCode, "F-9,99T,weight");
  ASSERT_EQ(weight->m_vpSources.size(), 1u) << "HD is stored with its side, BD as the weight names it";
  EXPECT_EQ(weight->m_vpSources[0]->m_strKey, "BD-U-U-U-U");
  ASSERT_NE(set.Find("CUA-U-U-U-U-1"), nullptr);
  EXPECT_EQ(set.Find("CUA-U-U-U-U-1")->m_strEquationCode, "F12013-35,KELD,CUA by HC, FL, Hadlock 1984");
  ASSERT_NE(set.Find("CUA-U-U-U-U-2"), nullptr);
  EXPECT_EQ(set.Find("CUA-U-U-U-U-2")->m_strEquationCode, "");
  const HDcmSRAppInfo* comment = set.Find("COMMENT.NOTE-U-U-U-U");
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->m_strValues[0], "GA >= 20");
  EXPECT_EQ(set.Size(), 8u);
}

TEST_F(SRTables, APatchRowWithNoRowBeforeItPatchesNothing) {
  Table("SRPropertyTable.txt", "SRID\tConcept\tSide\r\nL\t20,99T,Side\tL\r\n");
  Table("CIDs.txt", "");
  Table("OB_TIDs.txt",
        "//5000\r\n"
        "1\t\t\tLATER\t20,99T,Side\r\n"
        "2\t\t\tMEASNUM\t10,99T,Plain\t\t\t\t\t\tP-R\r\n");
  HDcmSRIdLibrary library;
  library.LoadPropertyTable("C:\\cfg\\SRPropertyTable.txt");
  HDcmSRTemplateReader reader(library);
  ASSERT_TRUE(reader.LoadTables("5000"));
  ASSERT_TRUE(reader.PretreatTemplates("5000"));
  EXPECT_EQ(reader.DumpText(),
            "5000\n"
            "1\t\t\tLATER\t20,99T,Side\t\t\t\t\t\n"
            "2\t\t\tMEASNUM\t10,99T,Plain\t\t\t\t\tP-R-U-U-U\n");
}

// A drive whose reads fail after the first block, as a medium with a bad
// sector does.
class FailingReadMedium : public HWinFile {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    if (reads++ > 0) {
      m_error = FILE_ERR_GENERAL;
      return -1;
    }
    return HWinFile::Read(buffer, count);
  }
  static inline int32_t reads = 0;
};
HMediumFile* CreateFailingRead() { return new FailingReadMedium; }

// A table whose read fails partway ends where the error came: what was read
// before stands, nothing after it is taken, and the reader neither loops
// nor takes the failed read's bytes.
TEST_F(SRTables, AReadErrorEndsTheTableWhereItCame) {
  std::string text = "SRID\tConcept\r\nFIRST\t1,99T,First\r\n";
  while (text.size() < 8192) text += "// padding the first block of the table out\r\n";
  text += "LAST\t2,99T,Last\r\n";
  root.WriteFile("E:\\cfg\\SRPropertyTable.txt", text);
  HDrvSymbol::Instance().RegisterCreator(&CreateFailingRead, 9);
  HDrvSymbol::Instance().SetFsType('E', 9);
  HDrvSymbol::Instance().SetMounted('E', true);
  FailingReadMedium::reads = 0;
  std::vector<std::string> lines;
  const bool opened = ReadTableLines("E:\\cfg\\SRPropertyTable.txt", lines);
  FailingReadMedium::reads = 0;
  HDcmSRIdLibrary library;
  library.LoadPropertyTable("E:\\cfg\\SRPropertyTable.txt");
  HDrvSymbol::Instance().SetFsType('E', Fs_Win32);
  HDrvSymbol::Instance().UnregisterCreator(9);
  ASSERT_TRUE(opened);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "FIRST\t1,99T,First\r");
  std::string read;
  for (const std::string& line : lines) read += line + "\n";
  read.pop_back();
  EXPECT_EQ(read.size(), 4096u) << "one block, then the error";
  EXPECT_EQ(text.compare(0, read.size(), read), 0);
  EXPECT_NE(library.FindPropertyRecord("FIRST"), nullptr);
  EXPECT_EQ(library.FindPropertyRecord("LAST"), nullptr);
}

// Content items by hand, as the tree builder makes them.
HDcmContentTreeNode* AddNode(HDcmContentTreeNode& parent, const char* type, const char* meaning) {
  HDcmContentTreeNode* node = parent.AddChild();
  node->m_strRelationType = "CONTAINS";
  node->m_strValueType = type;
  node->m_conceptName = {"1", "99T", meaning};
  node->m_pValue = CreateValue(type, nullptr);
  return node;
}
HDcmSRAppInfo Record(const char* key, std::vector<std::string> values, const char* findingSite = "") {
  HDcmSRAppInfo info;
  info.m_strKey = key;
  for (size_t i = 0; i < values.size(); ++i) info.m_strValues[i] = values[i];
  info.m_nUnits[0] = 3001;
  info.m_strFindingSite = findingSite;
  return info;
}
DcmSequenceOfItems* Content(const DcmItem* item) {
  return item ? dynamic_cast<DcmSequenceOfItems*>(item->FindElement(0x0040, 0xA730)) : nullptr;
}
std::string Meaning(const DcmItem* item) {
  auto* name = item ? dynamic_cast<DcmSequenceOfItems*>(item->FindElement(0x0040, 0xA043)) : nullptr;
  return name && name->Card() ? Text(*name->GetItem(0), 0x0008, 0x0104) : "";
}

// What the tree keeps and writes: a CODE that codes nothing, a SCOORD or
// TCOORD without its data and a container left empty are pruned; a Content
// Sequence is written only for an item that gets one; a finding site's side
// only when it is coded.
TEST(SRContentTree, ItemsWithoutDataArePrunedAndNoEmptySequenceIsWritten) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  HDcmContentTreeNode root;
  root.m_strValueType = "CONTAINER";
  root.m_conceptName = {"0", "99T", "Root"};
  root.m_pValue = CreateValue("CONTAINER", nullptr);
  AddNode(root, "CODE", "Coded")->m_pValue->SetValue("c1,S,First");
  AddNode(root, "CODE", "Two fields")->m_pValue->SetValue("c1,S");
  AddNode(root, "CODE", "No code value")->m_pValue->SetValue(",S,Nothing");
  const HDcmSRAppInfo half = Record("S", {"1\\2", ""});
  AddNode(root, "SCOORD", "Half a point")->m_pValue->SetValueFromAppInfo(&half, "");
  AddNode(root, "SCOORD", "Template text")->m_pValue->SetValue("1\\2");
  AddNode(root, "TCOORD", "No record")->m_pValue->SetValueFromAppInfo(nullptr, "");
  AddNode(root, "CONTAINER", "Empty section");
  const HDcmSRAppInfo plain = Record("D-U-U-U-U", {"2"});
  AddNode(root, "MEASNUM", "Plain")->m_pValue->SetValueFromAppInfo(&plain, "");
  // "U" stands for unilateral; a whole word is no side letter.
  const HDcmSRAppInfo unsided = Record("V-Both-U-U-U", {"3"}, "T-45100,SRT,Common Carotid Artery");
  AddNode(root, "MEASNUM", "Unsided")->m_pValue->SetValueFromAppInfo(&unsided, "");
  const HDcmSRAppInfo left = Record("V-L-U-U-U", {"4"}, "T-45100,SRT,Common Carotid Artery");
  AddNode(root, "MEASNUM", "Left")->m_pValue->SetValueFromAppInfo(&left, "");
  HDcmSRContentTreeCreater builder;
  EXPECT_TRUE(builder.PruneTree(&root));
  std::vector<std::string> kept;
  for (const auto& child : root.m_vpChildren) kept.push_back(child->m_conceptName.meaning);
  EXPECT_EQ(kept, (std::vector<std::string>{"Coded", "Plain", "Unsided", "Left"}));

  DcmItem item;
  HDcmSRContentTreeToDcmData().ConvertNode(&root, &item);
  DcmSequenceOfItems* content = Content(&item);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->Card(), 4u);
  EXPECT_EQ(Content(content->GetItem(0)), nullptr) << "a code has no content of its own";
  EXPECT_EQ(Content(content->GetItem(1)), nullptr) << "a value with no modifier has no Content Sequence";
  struct Sided {
    uint32_t at;
    const char* laterality;
  };
  for (const Sided& s : {Sided{2, nullptr}, Sided{3, "Left"}}) {
    SCOPED_TRACE(s.at);
    DcmSequenceOfItems* modifiers = Content(content->GetItem(s.at));
    ASSERT_NE(modifiers, nullptr);
    ASSERT_EQ(modifiers->Card(), 1u);
    const DcmItem* site = modifiers->GetItem(0);
    EXPECT_EQ(Meaning(site), "Finding Site");
    DcmSequenceOfItems* sides = Content(site);
    if (!s.laterality) {
      EXPECT_EQ(sides, nullptr) << "an uncoded side is left out, with its sequence";
      continue;
    }
    ASSERT_NE(sides, nullptr);
    ASSERT_EQ(sides->Card(), 1u);
    EXPECT_EQ(Meaning(sides->GetItem(0)), "Laterality");
    auto* code = dynamic_cast<DcmSequenceOfItems*>(sides->GetItem(0)->FindElement(0x0040, 0xA168));
    ASSERT_TRUE(code && code->Card());
    EXPECT_EQ(Text(*code->GetItem(0), 0x0008, 0x0104), s.laterality);
  }
}

// Each text kind is made by its value-type name and writes its text into
// its own attribute of the content item; a name no kind has makes nothing.
TEST(SRContentTree, EachTextKindWritesItsTextIntoItsOwnAttribute) {
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  const struct {
    const char* type;
    uint16_t element;
    const char* text;
  } kKinds[] = {{"TEXT", 0xA160, "Two sacs"},     {"DATETIME", 0xA120, "20261230120000"},
                {"DATE", 0xA121, "20261230"},     {"TIME", 0xA122, "120000"},
                {"PNAME", 0xA123, "Vet^Anna"},   {"UIDREF", 0xA124, "1.2.3.4"}};
  HDcmContentTreeNode root;
  root.m_strValueType = "CONTAINER";
  root.m_conceptName = {"0", "99T", "Root"};
  root.m_pValue = CreateValue("CONTAINER", nullptr);
  for (const auto& k : kKinds) ASSERT_TRUE(AddNode(root, k.type, k.type)->m_pValue->SetValue(k.text)) << k.type;
  EXPECT_NE(dynamic_cast<HDcmSRValueDATE*>(root.m_vpChildren[2]->m_pValue.get()), nullptr);
  EXPECT_EQ(CreateValue("NUMBER", nullptr), nullptr);
  DcmItem item;
  HDcmSRContentTreeToDcmData().ConvertNode(&root, &item);
  DcmSequenceOfItems* content = Content(&item);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->Card(), std::size(kKinds));
  for (uint32_t i = 0; i < content->Card(); ++i) {
    SCOPED_TRACE(kKinds[i].type);
    EXPECT_EQ(Text(*content->GetItem(i), 0x0040, 0xA040), kKinds[i].type);
    EXPECT_EQ(Text(*content->GetItem(i), 0x0040, kKinds[i].element), kKinds[i].text);
  }
}

// A new node and value hold nothing but the node's template flag and the
// container's value: pruning keeps only what was given a value.
TEST(SRContentTree, NewRecordsStartEmptyAndOnlyAContainerHasAValue) {
  HDcmContentTreeNode node;
  EXPECT_EQ(node.relationshipType(), "");
  EXPECT_EQ(node.valueType(), "");
  EXPECT_EQ(node.templateFlag(), 1);
  EXPECT_EQ(node.m_pValue, nullptr);
  EXPECT_TRUE(node.m_vpChildren.empty());
  EXPECT_EQ(node.m_pParent, nullptr);
  EXPECT_FALSE(HDcmSRValueCOMPOSITE().hasValue());
  EXPECT_FALSE(HDcmSRValueIMAGE().hasValue());
  EXPECT_TRUE(HDcmSRValueCONTAINER().hasValue());
  for (const char* kind : {"TEXT", "NUM", "MEASNUM", "CARDIONUM", "CODE", "DATE", "DATETIME", "COMPOSITE", "IMAGE",
                           "SCOORD", "TCOORD", "CONTAINER"}) {
    const auto value = SRToolkit::CreateValue(kind, nullptr);
    ASSERT_NE(value, nullptr) << kind;
    EXPECT_TRUE(value->subValues.empty()) << kind;
  }
  HDcmSRValueCARDIONUM cardio(nullptr);
  EXPECT_FALSE(cardio.hasValue());
  for (const HDcmSRCode* code : {&cardio.flowDirection(), &cardio.respiratoryCyclePoint(), &cardio.cardiacCyclePoint(),
                                 &cardio.imageMode(), &cardio.imageView()})
    EXPECT_TRUE(code->IsEmpty());
  HDcmSRValueCODE code;
  EXPECT_FALSE(code.hasValue());
  EXPECT_EQ(code.codeText(), "");
  EXPECT_TRUE(code.SetValue("G-C048,SRT,Flow Direction"));
  EXPECT_TRUE(code.hasValue());
  EXPECT_EQ(code.codeText(), "G-C048,SRT,Flow Direction");
  HDcmSRValueDATE date;
  HDcmSRValueDATETIME dateTime;
  EXPECT_FALSE(date.hasValue() || dateTime.hasValue());
  EXPECT_TRUE(date.SetValue("20261230") && dateTime.SetValue("20261230120000"));
  EXPECT_EQ(date.dateText(), "20261230");
  EXPECT_EQ(dateTime.dateTimeText(), "20261230120000");
}

// The instance numbers a numbered include passes on, and the character set
// a report's language names.
TEST(SRContentTree, InstanceDigitsAndTheLanguagesCharacterSet) {
  const struct {
    uint32_t n;
    const char* digits;
  } kNumbers[] = {{0, ""}, {7, "7"}, {120, "120"}, {4294967295u, "4294967295"}};
  for (const auto& c : kNumbers) {
    char buf[12] = {};
    UIntToDigits(c.n, buf);
    EXPECT_STREQ(buf, c.digits) << c.n;
  }
  ASSERT_TRUE(DcmDict::Instance().Load(true));
  const struct {
    int32_t language;
    const char* set;
  } kSets[] = {{13, "GB18030"}, {0, "ISO_IR 100"}, {7, "ISO_IR 100"}};
  for (const auto& c : kSets) {
    DcmItem item;
    HDicomText::SetSpecificCharacterSet(item, c.language);
    EXPECT_EQ(Text(item, 0x0008, 0x0005), c.set) << c.language;
  }
}

// A template with a second top row: the report keeps the first row's tree
// alone; the second row and what lies under it are built aside and go.
TEST(SRContentTree, ASecondTopRowIsLeftOutWithWhatLiesUnderIt) {
  DcmSRTemplate templ;
  for (const char* row : {"1\t\t\tCONTAINER\t1,99T,Root", "2\t>\tCONTAINS\tTEXT\t2,99T,Kept\t\t\t\tyes",
                          "3\t\t\tCONTAINER\t3,99T,Second root", "4\t>\tCONTAINS\tTEXT\t4,99T,Dropped\t\t\t\tno",
                          "5\t>\tCONTAINS\tTEXT\t5,99T,Also dropped\t\t\t\tno"})
    HDcmSRTemplateReader::ParseTemplateLine(row, templ);
  ASSERT_EQ(templ.m_lstLines.size(), 5u);
  HDcmSRIdLibrary library;
  HDcmSRAppInfoProxy proxy(library);
  HDcmSRTemplateReader reader(library);
  HDcmSRContentTreeCreater builder;
  builder.SetInfoProxy(&proxy);
  builder.SetTemplateReader(&reader);
  builder.SetIdLibrary(&library);
  HDcmContentTreeNode tree;
  ASSERT_TRUE(builder.BuildTree(&templ, &tree, ""));
  EXPECT_EQ(tree.m_conceptName.meaning, "Root");
  ASSERT_EQ(tree.m_vpChildren.size(), 1u);
  EXPECT_EQ(tree.m_vpChildren[0]->m_conceptName.meaning, "Kept");
  EXPECT_EQ(tree.m_vpChildren[0]->m_pParent, &tree);
  EXPECT_TRUE(tree.m_vpChildren[0]->m_vpChildren.empty());
}

// The shipped tables in a drive tree of their own.
class SRDocument : public ::testing::Test {
 protected:
  SRDocument() {
    DcmDict::Instance().Load(true);
    MyDcmPALFactory::Install();
    root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini", "[CONFIG]\nDICOMCONFIG=C:\\Corbanite\\app\\DCM\n");
    HEnvironmentConfig::Instance().SetFile("C:\\Corbanite\\app\\exe\\envconfig.ini");
    HEnvironmentConfig::Instance().Load();
    fs::copy(std::string(HALCYRA_SOURCE_DIR) + "/data/root/C/Corbanite/app/DCM", root.Host("C:\\Corbanite\\app\\DCM"),
             fs::copy_options::recursive);
    // The report is built in the framework's transaction data.
    DcmFrameworkManager::GetInstance()->SetProcessMode(0);
    DcmFrameworkManager::GetInstance()->Init();
    HPatientRecord& r = context.record;
    r.basic->TAG_PatientID = "VET-SR1";
    r.basic->TAG_PatientsLastName = "Rex";
    r.study->TAG_StudyDateTime = DateTimeToMs(LocalDateTimeNow());
    r.series->TAG_ExamType = 0;
    r.series->TAG_Gestation = 1;
    HDicomExamAttributes::MakeExamUids(context);
    request.templateId = "5000";
    request.identity = {"20261220", "123000", context.seriesUid + ".9", context.seriesUid + ".9.1", "2"};
    request.exam.record = r;
  }
  ~SRDocument() override {
    DcmFrameworkManager::GetInstance()->Uninit();
    HEnvironmentConfig::Instance().Reset();
  }
  // The trees the transaction data holds.
  static size_t Trees() { return DcmFrameworkManager::GetInstance()->GetAppDataManager()->GetTreeCount(); }
  static HMeasRowData Row(int32_t item, const char* qualifier, int32_t resultNo, const char* value, int32_t unit) {
    HMeasRowData row;
    row.dataId = item;
    row.dataItemId = item == 8055 ? 8 : 0;
    row.qualifier = qualifier;
    row.resultNo = resultNo;
    row.value = value;
    row.unit = unit;
    row.valid = 2;
    return row;
  }
  std::string Dump(const std::string& path) {
    const ProgramResult dump = RunProgram({"dsrdump", "+Pt", "+Pc", path}, "", {}, true);
    EXPECT_EQ(dump.status, 0) << dump.out;
    return dump.out;
  }
  TempRoot root;
  HDicomExamContext context;
  HDicomSRRequest request;
};

// Two repetitions of the head diameter of fetus A, one distance and the
// findings: the diameter is reported as their mean with both behind it, the
// distance as measured, each in its unit; DCMTK reads the document as an
// OB-GYN report of template 5000 and dciodvfy finds no error in it.
TEST_F(SRDocument, AnExamsMeasurementsBecomeAReportDcmtkReads) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  request.exam.measured = HDicomStructuredReport::MeasuredValues(
      {Row(108947, "Fetus=A", -1, "2.0500000", 3001), Row(108947, "Fetus=A", 0, "2.0000000", 3001),
       Row(108947, "Fetus=A", 1, "2.1000000", 3001), Row(100005, "", -1, "12.5000000", 3002),
       Row(100005, "", 0, "12.5000000", 3002), Row(8055, "", -8, "Two sacs", 0)});
  ASSERT_EQ(request.exam.measured.size(), 3u);
  EXPECT_EQ(request.exam.measured[0].m_nFetus, 1);
  std::string error;
  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  const std::string path = root.Host("D:\\sr.dcm");
  const std::string dump = Dump(path);
  for (const char* shown : {"TID 5000 (DCMR)", "OB-GYN Ultrasound Procedure Report",
                            "NUM:(11820-8,LN,\"Biparietal Diameter\")=\"2.05\" (cm,UCUM,\"centimeter\")",
                            "NUM:(11820-8,LN,\"Biparietal Diameter\")=\"2\" (cm,UCUM,\"centimeter\")",
                            "NUM:(11820-8,LN,\"Biparietal Diameter\")=\"2.1\" (cm,UCUM,\"centimeter\")",
                            "CODE:(121401,DCM,\"Derivation\")=(R-00317,SRT,\"Mean\")",
                            "(121411,DCM,\"Most recent value chosen\")",
                            "NUM:(121206,DCM,\"Distance\")=\"12.5\" (mm,UCUM,\"millimeter\")",
                            "TEXT:(121071,DCM,\"Finding\")=\"Two sacs\""})
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
  EXPECT_EQ(dump.find("Crown Rump Length"), std::string::npos) << "what was not measured is left out\n" << dump;
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
  // pydicom walks the same tree: the first group's first item is the mean.
  const ProgramResult read = RunProgram(
      {Python3(), "-c",
       "import sys, pydicom\n"
       "d = pydicom.dcmread(sys.argv[1])\n"
       "n = d.ContentSequence[1].ContentSequence[0]\n"
       "m = n.MeasuredValueSequence[0]\n"
       "print(d.SOPClassUID, d.Modality, d.ContentTemplateSequence[0].TemplateIdentifier,\n"
       "      n.ConceptNameCodeSequence[0].CodeValue, m.NumericValue, m.MeasurementUnitsCodeSequence[0].CodeValue)\n",
       path});
  EXPECT_EQ(read.out, "1.2.840.10008.5.1.4.1.1.88.33 SR 5000 11820-8 2.05 cm\n") << read.out;
}

// Which exams have a report to send: a kind asked for with a root
// template, not running, with the report's identity kept in its tree.
TEST(SRExams, AnExamHasAReportOnlyOfAKindAskedForEndedAndWithItsIdentity) {
  const struct {
    int32_t kind, state;
    bool identity;
    std::vector<int32_t> asked;
    bool has;
  } kCases[] = {
      {0, 0, true, {0, 1, 2, 3, 4, 5}, true},   {1, 1, true, {0, 1, 2, 3, 4, 5}, true},
      {2, 2, true, {2}, true},                  {0, 3, true, {0, 1, 2, 3, 4, 5}, false},  // running
      {6, 0, true, {0, 1, 2, 3, 4, 5, 6}, false},  // small parts: no template
      {3, 0, true, {0, 1, 2}, false},           {4, 0, false, {0, 1, 2, 3, 4, 5}, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.kind) + " state " + std::to_string(c.state));
    HPatientRecord record;
    record.series->TAG_ExamType = c.kind;
    record.series->TAG_ExamStatus = c.state;
    HPatientInfoEx trees;
    if (c.identity) trees.series.SetString(0x00080018, "1.2.3", trees.series.AddNode(0x10011000, nullptr), 0);
    EXPECT_EQ(HDicomStructuredReport::ExamHasSR(record, trees, c.asked), c.has);
  }
  EXPECT_EQ(HDicomStructuredReport::GetSRTemplateId(3), "5100");
  EXPECT_EQ(HDicomStructuredReport::GetSRTemplateId(7), "");
}

// An exam a worklist entry scheduled: its report carries the patient
// reference, the birth time and the request the entry gave (its procedure,
// code and referenced study), as pydicom reads them; dciodvfy finds no error.
// Without a reference in the tree the report has no Referenced Patient
// Sequence.
TEST_F(SRDocument, AWorklistExamsReportNamesTheRequestAndPatientItCameWith) {
  if (!ProgramAvailable("dciodvfy")) GTEST_SKIP() << "dicom3tools missing";
  request.exam.measured = HDicomStructuredReport::MeasuredValues({Row(100005, "", -1, "12.5", 3002)});
  context.record.series->TAG_IsFromWorklist = 1;
  context.record.study->TAG_Accession = "ACC-7";
  HPersistTree& series = context.trees.series;
  series.SetString(0x00100032, "093000", nullptr, 0);
  series.SetString(0x00401001, "RP-12", nullptr, 0);
  series.SetString(0x00321060, "Abdomen survey", nullptr, 0);
  HPersistTreeNode* code = series.AddNode(0x00321064, nullptr);
  series.SetString(0x00080100, "US-ABD", code, 0);
  series.SetString(0x00080102, "99VET", code, 0);
  series.SetString(0x00080104, "Abdominal ultrasound", code, 0);
  HPersistTreeNode* study = context.trees.study.AddNode(0x00081110, nullptr);
  context.trees.study.SetString(0x00081150, "1.2.840.10008.3.1.2.3.1", study, 0);
  context.trees.study.SetString(0x00081155, "1.2.3.4.5", study, 0);
  const auto write = [&](const char* at) {
    std::string error;
    EXPECT_TRUE(HDicomStructuredReport::WriteInstance(context, request, at, error)) << error;
    return root.Host(at);
  };
  const char* const kRead =
      "import sys, pydicom\n"
      "d = pydicom.dcmread(sys.argv[1])\n"
      "print(d.get('PatientBirthTime'), [(i.ReferencedSOPClassUID, i.ReferencedSOPInstanceUID)\n"
      "      for i in d.get('ReferencedPatientSequence', [])])\n"
      "r = d.ReferencedRequestSequence[0]\n"
      "print(r.AccessionNumber, r.RequestedProcedureID, r.RequestedProcedureDescription,\n"
      "      r.RequestedProcedureCodeSequence[0].CodeValue, r.ReferencedStudySequence[0].ReferencedSOPInstanceUID)\n";
  const std::string bare = write("D:\\bare.dcm");
  const ProgramResult withoutReference = RunProgram({Python3(), "-c", kRead, bare});
  EXPECT_EQ(withoutReference.out, "093000 []\nACC-7 RP-12 Abdomen survey US-ABD 1.2.3.4.5\n") << withoutReference.out;
  HPersistTreeNode* patient = series.AddNode(0x00081120, nullptr);
  series.SetString(0x00081150, "1.2.840.10008.3.1.2.1.1", patient, 0);
  series.SetString(0x00081155, "1.2.3.4.6", patient, 0);
  const std::string path = write("D:\\sr.dcm");
  const ProgramResult read = RunProgram({Python3(), "-c", kRead, path});
  EXPECT_EQ(read.out,
            "093000 [('1.2.840.10008.3.1.2.1.1', '1.2.3.4.6')]\nACC-7 RP-12 Abdomen survey US-ABD 1.2.3.4.5\n")
      << read.out;
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
}

// The cardiac report takes the left ventricle's dimension once per
// identifier of its concept, each with the cycle point and image mode of
// its property row; the vascular one a velocity with its vessel and side.
TEST_F(SRDocument, CardiacAndVascularExamsGiveTheirTemplatesReports) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  struct Case {
    int32_t examType;
    const char* templateId;
    std::vector<HMeasRowData> rows;
    std::vector<const char*> shown;
  };
  const Case cases[] = {
      {2,
       "5200",
       {Row(102373, "", -1, "4.1", 3001), Row(102377, "", -1, "4.3", 3001)},
       {"TID 5200 (DCMR)", "NUM:(29436-3,LN,\"Left Ventricle Internal End Diastolic Dimension\")=\"4.1\" (cm,UCUM",
        "NUM:(29436-3,LN,\"Left Ventricle Internal End Diastolic Dimension\")=\"4.3\" (cm,UCUM",
        "CODE:(R-4089A,SRT,\"Cardiac Cycle Point\")=(F-32011,SRT,\"End Diastole\")",
        "has acq context CODE:(G-0373,SRT,\"Image Mode\")=(G-03A2,SRT,\"2D mode\")",
        "has acq context CODE:(G-0373,SRT,\"Image Mode\")=(G-0394,SRT,\"M mode\")"}},
      {3,
       "5100",
       {Row(105093, "Loc=Left;Dist=Near", -1, "82.5", 5002)},
       {"TID 5100 (DCMR)", "NUM:(11726-7,LN,\"Peak Systolic Velocity\")=\"82.5\" (cm/s,UCUM,\"centimeter/second\")",
        "CODE:(G-C0E3,SRT,\"Finding Site\")=(T-45100,SRT,\"Common Carotid Artery\")",
        "CODE:(G-C171,SRT,\"Laterality\")=(G-A101,SRT,\"Left\")"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateId);
    request.templateId = c.templateId;
    request.exam.record.series->TAG_ExamType = c.examType;
    request.exam.measured = HDicomStructuredReport::MeasuredValues(c.rows);
    std::string error;
    ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
    const std::string path = root.Host("D:\\sr.dcm");
    const std::string dump = Dump(path);
    for (const char* shown : c.shown) EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
    const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
    EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
    fs::remove(path);
  }
}

// The dates and ages the obstetric calculator derives from what the user
// entered, by the dating method, for a dog (64 days) of two fetuses on an
// exam of 20 December 2026; an age outside the gestation is left out.
TEST_F(SRDocument, TheObstetricDatesAndAgesFollowTheDatingMethod) {
  struct Case {
    int32_t method, entered, enteredAge;
    std::vector<std::pair<const char*, const char*>> items;
    std::vector<const char*> absent;
  };
  const auto packed = [](int32_t y, int32_t m, int32_t d) { return PackDate(y, m, d); };
  const Case cases[] = {
      {0, packed(2026, 11, 30), -1,
       {{"LMP-U-U-U-U", "20261130"}, {"EDDLMP-U-U-U-U", "20270202"}, {"GA.LMP-U-U-U-U-1", "20"},
        {"GA.LMP-U-U-U-U-2", "20"}, {"EDDUS-U-U-U-U", "20270103"}, {"FetusNumber-U-U-U-U", "2"}},
       {"EDD-U-U-U-U", "GA.LMP-U-U-U-U-3"}},
      {0, packed(2026, 9, 1), -1, {{"EDDLMP-U-U-U-U", "20261104"}}, {"GA.LMP-U-U-U-U-1"}},
      {4, packed(2027, 1, 9), -1,
       {{"EDD-U-U-U-U", "20270109"}, {"LMPEDD-U-U-U-U", "20261106"}, {"GAEDD-U-U-U-U-1", "44"}},
       {"LMP-U-U-U-U"}},
      {1, packed(2026, 11, 20), -1,
       {{"IVFDate-U-U-U-U", "20261120"}, {"EDDIVF-U-U-U-U", "20270109"}, {"GAIVF-U-U-U-U-2", "44"}},
       {}},
      {2, packed(2026, 12, 10), 30,
       {{"PRVDate-U-U-U-U", "20261210"}, {"EDDPRV-U-U-U-U", "20270113"}, {"GAPRVIN-U-U-U-U-1", "30"},
        {"GAPRV-U-U-U-U-2", "40"}},
       {}},
      {3, packed(2026, 11, 20), -1,
       {{"BBTDate-U-U-U-U", "20261120"}, {"EDDBBT-U-U-U-U", "20270109"}, {"GABBT-U-U-U-U", "44"}},
       {"GABBT-U-U-U-U-1"}},
  };
  HDcmSRIdLibrary library;
  library.LoadPropertyTable(ConfigPath("SRPropertyTable.txt"));
  HDcmSRMeasInfo head;
  head.m_nItemId = 108947;
  head.m_nFetus = 1;
  head.m_nValueCount = 1;
  head.m_strValues[0] = "2";
  head.m_bValueValid[0] = 1;
  head.m_strGA = "50";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    HDcmSRExamData exam = request.exam;
    exam.record.basic->TAG_AnimalSpecies = SPECIES_DOG;
    exam.record.series->TAG_SeriesDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 12, 20), HTime()));
    exam.record.series->TAG_Gestation = 2;
    exam.record.series->TAG_EDDInputType = c.method;
    exam.record.series->TAG_EDDInputdate = c.entered;
    exam.record.series->TAG_InputGA = c.enteredAge;
    exam.measured = {head};
    HDcmSRAppInfoProxy proxy(library);
    ASSERT_TRUE(proxy.CollectExamInfo(exam));
    for (const auto& [key, value] : c.items) {
      const HDcmSRAppInfo* r = proxy.FindAppInfo(key);
      EXPECT_EQ(r ? r->m_strValues[0] : "(none)", value) << key;
    }
    for (const char* key : c.absent) EXPECT_EQ(proxy.FindAppInfo(key), nullptr) << key;
  }
}

// A measured head diameter with the age derived from it, and two stills:
// the age is reported in days with its equation and the diameter it came
// from, each still as an image of the image library, and the entered LMP
// in the summary.
TEST_F(SRDocument, TheAgeOfAMeasuredValueAndTheExamsImagesAreInTheReport) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  request.exam.measured = HDicomStructuredReport::MeasuredValues({Row(108947, "Fetus=A", -1, "2.0000000", 3001)});
  ASSERT_EQ(request.exam.measured.size(), 1u);
  HDcmSRMeasInfo& head = request.exam.measured[0];
  head.m_strGA = "50";
  head.m_nGAMethodId = 10075;
  head.m_nGAEquationKind = 1;
  HPatientSeriesRecord& series = request.exam.record.series.fields;
  series.TAG_SeriesDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2026, 12, 20), HTime()));
  series.TAG_EDDInputType = 0;
  series.TAG_EDDInputdate = PackDate(2026, 11, 30);
  const std::string first = context.seriesUid + ".1", second = context.seriesUid + ".2";
  request.exam.images = {{1, first}, {1, second}};
  std::string error;
  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  const std::string path = root.Host("D:\\sr.dcm");
  const ProgramResult dumped = RunProgram({"dsrdump", "+Pt", "+Pc", "+Pu", path}, "", {}, true);
  ASSERT_EQ(dumped.status, 0) << dumped.out;
  const std::string& dump = dumped.out;
  for (const std::string& shown :
       {std::string("NUM:(18185-9,LN,\"Gestational Age\")=\"50\" (d,UCUM,\"Day\")"),
        std::string("CODE:(121420,DCM,\"Equation\")=(99HLC-F-10075,99HALCYRA,\"Dog GA by HD equation\")"),
        std::string("DATE:(11955-2,LN,\"LMP\")=\"20261130\""), std::string("DATE:(11779-6,LN,\"EDD from LMP\")"),
        std::string("NUM:(11885-1,LN,\"Gestational Age by LMP\")=\"20\""),
        std::string("CONTAINER:(111028,DCM,\"Image Library\")"), first, second})
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
}

// Nothing measured leaves only the report's fixed items, which say nothing:
// no report is made. Without the template list there is no root content.
// Each failure takes the nodes it made out of the transaction data.
TEST_F(SRDocument, AnExamWithNothingToReportOrNoTemplatesMakesNoDocument) {
  std::string error;
  DcmFrmDataStruct::DcmID tree;
  HDicomStructuredReport::HDicomSRNodes nodes;
  EXPECT_FALSE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error));
  EXPECT_EQ(error, HDicomStructuredReport::kNotMadeText);
  EXPECT_EQ(Trees(), 0u);
  request.exam.measured = HDicomStructuredReport::MeasuredValues({Row(100005, "", -1, "12.5", 3002)});
  fs::remove(root.Host("C:\\Corbanite\\app\\DCM\\OB_TIDs.txt"));
  error.clear();
  EXPECT_FALSE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error));
  EXPECT_EQ(error, HDicomStructuredReport::kNotMadeText);
  request.identity.seriesNumber.clear();
  EXPECT_FALSE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error));
  EXPECT_EQ(error, "Prepare patient dicom data fail") << "an identity without its series number";
  EXPECT_EQ(Trees(), 0u);
  EXPECT_TRUE(tree.IsEmpty());
}

// The report's nodes in the transaction data: the header on the series node
// below the study, the content on the node below it in tag order, with the
// template's identification; the file written from the nodes holds the
// same content as the creator writes into an item of its own, byte for
// byte, and the tree is gone once the file is written. Language 13 names
// its character set on the series node.
TEST_F(SRDocument, TheReportIsBuiltOnItsTransactionNodesAndTheFileIsWhatTheyHold) {
  request.exam.measured = HDicomStructuredReport::MeasuredValues(
      {Row(108947, "Fetus=A", -1, "2.05", 3001), Row(108947, "Fetus=A", 0, "2.0", 3001),
       Row(108947, "Fetus=A", 1, "2.1", 3001), Row(8055, "", -8, "Two sacs", 0)});
  context.device.numbers[1] = 13;
  IDcmTransactionData* data = DcmInterfaceFactory::GetInstance().GetTransactionData();
  ASSERT_NE(data, nullptr);
  std::string error;
  DcmFrmDataStruct::DcmID tree;
  HDicomStructuredReport::HDicomSRNodes nodes;
  ASSERT_TRUE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error)) << error;
  const auto text = [&](const DcmFrmDataStruct::DcmID& node, uint32_t tag) {
    const auto* held = dynamic_cast<const DcmFrmDataStruct::CharPtrData*>(data->GetData(node, tag));
    return std::string(held ? held->GetText() : "(none)");
  };
  EXPECT_EQ(text(nodes.series, 0x00080016), "1.2.840.10008.5.1.4.1.1.88.33");
  EXPECT_EQ(text(nodes.series, 0x00080005), "GB18030");
  EXPECT_EQ(text(nodes.series, 0x00200011), "2");
  EXPECT_EQ(text(nodes.study, 0x0020000D), context.studyUid);
  EXPECT_EQ(text(nodes.patient, 0x00100020), "VET-SR1");
  EXPECT_EQ(text(nodes.content, 0x00080016), "(none)") << "the header is the series node's";
  const auto& contentValues = data->GetNodeReference(nodes.content)->GetDataset()->GetDataList();
  ASSERT_FALSE(contentValues.empty());
  EXPECT_TRUE(std::is_sorted(contentValues.begin(), contentValues.end(),
                             [](const auto* a, const auto* b) { return a->GetTag() < b->GetTag(); }));
  const auto* identification =
      dynamic_cast<const DcmFrmDataStruct::ComplexData*>(data->GetData(nodes.content, 0x0040A504));
  ASSERT_NE(identification, nullptr);
  ASSERT_EQ(identification->GetItems().size(), 1u);
  const auto itemText = [&](uint32_t tag) {
    const DcmFrmDataStruct::Data* found = identification->GetItems()[0]->FindData(tag, nullptr);
    const auto* held = dynamic_cast<const DcmFrmDataStruct::CharPtrData*>(found);
    return std::string(held ? held->GetText() : "(none)");
  };
  EXPECT_EQ(itemText(0x0040DB00), "5000");
  EXPECT_EQ(itemText(0x00080105), "DCMR");
  EXPECT_FALSE(data->NodeExists(DcmFrmDataStruct::DcmID()));
  EXPECT_TRUE(data->DeleteNode(tree));

  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  EXPECT_EQ(Trees(), 0u);
  auto* own = new DcmDataset();
  ASSERT_TRUE(HDcmSRCreater().Create(request.exam, "5000", own));
  ASSERT_TRUE(HDicomExamObjects::WriteFile(own, "D:\\own.dcm"));
  const ProgramResult compared = RunProgram(
      {Python3(), "-c",
       "import sys, pydicom\n"
       "a, b = pydicom.dcmread(sys.argv[1]), pydicom.dcmread(sys.argv[2])\n"
       "for k in ('ContentTemplateSequence', 'ConceptNameCodeSequence', 'ContentSequence'):\n"
       "    print(k, a[k].to_json() == b[k].to_json() if hasattr(a[k], 'to_json') else a[k] == b[k])\n"
       "print(a.SpecificCharacterSet, a.PatientID, a.Modality)\n",
       root.Host("D:\\sr.dcm"), root.Host("D:\\own.dcm")},
      "", {}, true);
  EXPECT_EQ(compared.out,
            "ContentTemplateSequence True\nConceptNameCodeSequence True\nContentSequence True\nGB18030 VET-SR1 SR\n")
      << compared.out;
}

// The report's working data name the patient: they are written only when
// the debug setting names a folder, and then for the owner alone.
TEST_F(SRDocument, TheWorkingDataAreDumpedOnlyUnderTheDebugSettingForTheOwner) {
  request.exam.measured = HDicomStructuredReport::MeasuredValues({Row(100005, "", -1, "12.5", 3002)});
  fs::create_directories(root.Host("E:\\Log"));
  std::string error;
  DcmFrmDataStruct::DcmID tree;
  HDicomStructuredReport::HDicomSRNodes nodes;
  ASSERT_TRUE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error)) << error;
  DcmInterfaceFactory::GetInstance().GetTransactionData()->DeleteNode(tree);
  EXPECT_TRUE(fs::is_empty(root.Host("E:\\Log"))) << "no dump without the setting";
  root.WriteFile("C:\\Corbanite\\app\\exe\\envconfig.ini",
                 "[CONFIG]\nDICOMCONFIG=C:\\Corbanite\\app\\DCM\nSR_DEBUG_DUMP_DIR=E:\\Log\n");
  HEnvironmentConfig::Instance().Load();
  ASSERT_TRUE(HDicomStructuredReport::BuildSRTree(context, request, tree, nodes, error)) << error;
  DcmInterfaceFactory::GetInstance().GetTransactionData()->DeleteNode(tree);
  for (const char* dump : {"E:\\Log\\SRAppInfo.txt", "E:\\Log\\TemplatePretreated.txt"}) {
    SCOPED_TRACE(dump);
    EXPECT_EQ(root.Mode(dump) & 0777, 0600u);
  }
  EXPECT_NE(root.ReadFile("E:\\Log\\SRAppInfo.txt").find("PatientID;DCM;121030;Subject ID;0;VET-SR1;"),
            std::string::npos);
  EXPECT_NE(root.ReadFile("E:\\Log\\TemplatePretreated.txt").find("Dist-U-U-U-U"), std::string::npos);
}

}  // namespace

namespace {

// An exam's own measurement table, read by the measurement side's records
// as the sender reads them: the head diameter's mean of three repetitions
// with its age and equation, and a distance, come out in the document
// DCMTK reads.
TEST_F(SRDocument, TheMeasurementSidesRecordsOfAnExamAreWhatTheReportShows) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(108947)) LoadBuiltinDefinitions();
  SetMaxKeptMeasurements(3);
  HDBMeasManage exam{DogExam(), "MeasTable", nullptr};
  exam.RefreshExam(false);
  ASSERT_TRUE(ChooseGaAuthor(exam, 108947, 1, 10075));
  HDBInterface db(&exam, -1);
  HMeasQualifier fetus, none;
  fetus.SetFetus(1);
  const auto write = [&](int32_t item, float value, int32_t unit, HMeasQualifier& q) {
    HDBFloatData d;
    d.state = 2;
    d.unit = unit;
    d.value = value;
    EXPECT_TRUE(db.SetFloatData(&d, item, MEAS_RESULT_NEXT, &q));
  };
  for (float v : {2.0f, 2.5f, 3.0f}) write(108947, v, 3001, fetus);
  write(100005, 12.5f, 3002, none);
  db.GetSRMeasInfo(1, request.exam.measured);
  SetMaxKeptMeasurements(1);
  std::string error;
  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  const std::string path = root.Host("D:\\sr.dcm");
  const std::string dump = Dump(path);
  for (const char* shown : {"NUM:(11820-8,LN,\"Biparietal Diameter\")=\"2.5\" (cm,UCUM,\"centimeter\")",
                            "NUM:(11820-8,LN,\"Biparietal Diameter\")=\"2\" (cm,UCUM,\"centimeter\")",
                            "NUM:(11820-8,LN,\"Biparietal Diameter\")=\"3\" (cm,UCUM,\"centimeter\")",
                            "CODE:(121401,DCM,\"Derivation\")=(R-00317,SRT,\"Mean\")",
                            "NUM:(18185-9,LN,\"Gestational Age\")=\"58\"",
                            "CODE:(121420,DCM,\"Equation\")=(99HLC-F-10075,99HALCYRA,\"Dog GA by HD equation\")",
                            "NUM:(121206,DCM,\"Distance\")=\"12.5\" (mm,UCUM,\"millimeter\")"})
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
}

// A fetus's sizes dated by the composite regressions' own authors: its
// composite age is in the document with the regression's code and the ages
// it was computed from, beside the average age.
TEST_F(SRDocument, AFetussCompositeAgeIsReportedWithItsRegression) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(115900)) LoadBuiltinDefinitions();
  SetGestationDays(GestationDaysForSpecies(SPECIES_EQUINE));
  HDBMeasManage exam{DogExam(), "MeasTable", nullptr};
  exam.RefreshExam(false);
  HDBInterface db(&exam, -1);
  HMeasQualifier fetus;
  fetus.SetFetus(1);
  ASSERT_TRUE(WriteDatedSize(exam, db, 115900, 5.0f, 3001, 16, 141, fetus));  // BPD
  ASSERT_TRUE(WriteDatedSize(exam, db, 115903, 30.0f, 3002, 33, 135, fetus));  // FL, in mm
  db.GetSRMeasInfo(1, request.exam.measured);
  SetGestationDays(GestationDaysForSpecies(SPECIES_DOG));
  std::string error;
  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  const std::string path = root.Host("D:\\sr.dcm");
  const std::string dump = Dump(path);
  for (const char* shown : {"NUM:(11820-8,LN,\"Biparietal Diameter\")=\"5\" (cm,UCUM,\"centimeter\")",
                            "NUM:(11963-6,LN,\"Femur Length\")=\"30\" (mm,UCUM,\"millimeter\")",
                            "NUM:(11884-4,LN,\"Average Ultrasound Age\")=\"138\"",
                            "NUM:(11888-5,LN,\"Composite Ultrasound Age\")=\"140\"",
                            "CODE:(121420,DCM,\"Equation\")=(F12013-33,KELD,\"CUA by BPD, FL, Hadlock 1984\")",
                            "<has properties NUM:(18185-9,LN,\"Gestational Age\")=\"141\"",
                            "<has properties NUM:(18185-9,LN,\"Gestational Age\")=\"135\""}) {
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
  }
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
}

// An IMT measurement of each side's far wall, as the IMT data keeps it
// (each value beside its operation's other items): its mean and maximum are
// in the vascular report with their side and the common carotid artery.
TEST_F(SRDocument, TheFarWallsIntimaMediaThicknessIsInTheVascularReport) {
  if (!ProgramAvailable("dsrdump") || !ProgramAvailable("dciodvfy")) GTEST_SKIP() << "DCMTK or dicom3tools missing";
  if (!HMeasPoolDefEx::GetInstance()->FindItemDef(107352)) LoadBuiltinDefinitions();
  constexpr int32_t kMax = 107344, kMean = 107352;
  HDBMeasManage exam{MeasPatientInfo{}, "MeasTable", nullptr};
  HDBInterface db(&exam, -1);
  const struct {
    int32_t side, segment;
    float max, mean;
  } walls[] = {{2, 1, 0.81f, 0.654f}, {1, 5, 0.9f, 0.72f}};
  for (const auto& w : walls) {
    HMeasQualifier q;
    q.SetLoc(w.side);
    q.SetAngle(w.segment);
    q.SetWall(2);
    for (auto [item, value] : {std::pair{kMax, w.max}, std::pair{kMean, w.mean}}) {
      HDBFloatData d;
      d.state = 2;
      d.unit = 3002;
      d.value = value;
      ASSERT_TRUE(SetIMTFloatData(db, &d, item, 0, &q, false));
    }
  }
  db.GetSRMeasInfo(1, request.exam.measured);
  request.templateId = "5100";
  request.exam.record.series->TAG_ExamType = 3;
  std::string error;
  ASSERT_TRUE(HDicomStructuredReport::WriteInstance(context, request, "D:\\sr.dcm", error)) << error;
  const std::string path = root.Host("D:\\sr.dcm");
  const std::string dump = Dump(path);
  const std::string mean = "NUM:(99HLC-IMT-MEAN,99HALCYRA,\"Mean Intima-Media Thickness\")=";
  const std::string max = "NUM:(99HLC-IMT-MAX,99HALCYRA,\"Maximum Intima-Media Thickness\")=";
  const std::string mm = " (mm,UCUM,\"millimeter\")";
  for (const std::string& shown : {mean + "\"0.654\"" + mm, mean + "\"0.72\"" + mm, max + "\"0.81\"" + mm,
                                   max + "\"0.9\"" + mm,
                                   std::string("CODE:(G-C0E3,SRT,\"Finding Site\")=(T-45100,SRT,\"Common Carotid Artery\")"),
                                   std::string("CODE:(G-C171,SRT,\"Laterality\")=(G-A100,SRT,\"Right\")"),
                                   std::string("CODE:(G-C171,SRT,\"Laterality\")=(G-A101,SRT,\"Left\")")})
    EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
  // The right side's mean comes before its maximum, as the template lists them.
  EXPECT_LT(dump.find(mean + "\"0.654\""), dump.find(max + "\"0.81\""));
  const ProgramResult check = RunProgram({"dciodvfy", path}, "", {}, true);
  EXPECT_EQ(check.out.find("Error"), std::string::npos) << check.out;
}

}  // namespace
