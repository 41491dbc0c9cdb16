// The template reader against an independent reader of the same files, its
// text rules, and templates that try to reach outside themselves.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "support/MemoryCap.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/XmlParser/HXMLParser.h"
#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"

namespace {

const std::string kCorpus = std::string(HALCYRA_SOURCE_DIR) + "/tests/data/report_templates";
// The templates the program ships.
const std::string kShipped = std::string(HALCYRA_SOURCE_DIR) + "/data/root/C/Corbanite/app/exe/Template";

std::string Slurp(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::unique_ptr<HTemplateNodeList> ReadBytes(const std::string& xml, bool* ok = nullptr) {
  HXMLWorkSheetParser reader;
  bool read = reader.ParseBytes(xml.data(), xml.size());
  if (ok) *ok = read;
  return std::unique_ptr<HTemplateNodeList>(reader.TakeTemplate());
}

// Host paths of the templates below a folder.
std::vector<std::string> TemplatesIn(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().extension() == ".xml") files.push_back(e.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(TemplateCorpus, EveryFileDumpsAsTheIndependentReaderReadsIt) {
  ASSERT_TRUE(ProgramAvailable("xmllint"));
  std::vector<std::string> files = TemplatesIn(kCorpus);
  ASSERT_GE(files.size(), 4u);
  const std::vector<std::string> shipped = TemplatesIn(kShipped);
  ASSERT_EQ(shipped.size(), 12u) << "the report templates, the four worksheets and the growth-curve pages";
  files.insert(files.end(), shipped.begin(), shipped.end());
  TempRoot root;
  for (const std::string& host : files) {
    SCOPED_TRACE(host);
    const std::string name = std::filesystem::path(host).filename().string();
    EXPECT_EQ(RunProgram({"xmllint", "--noout", host}).status, 0);
    ProgramResult python = RunProgram({Python3(), std::string(HALCYRA_SOURCE_DIR) +
                                                      "/tests/tools/report_template_reader.py", host});
    ASSERT_EQ(python.status, 0);
    // Through the file layer, by its system path.
    const std::string system = "D:\\Templates\\" + name;
    root.WriteFile(system, Slurp(host));
    HXMLWorkSheetParser reader;
    ASSERT_TRUE(reader.Parse(system.c_str()));
    std::unique_ptr<HTemplateNodeList> tree(reader.TakeTemplate());
    EXPECT_EQ(DumpTemplate(*tree), python.out);
  }
}

TEST(TemplateCorpus, CallersShareTheTemplatesFunctionListAndTitleRowsAreFound) {
  std::unique_ptr<HTemplateNodeList> tree = ReadBytes(Slurp(kCorpus + "/directives.xml"));
  HXMLNodeList* functions = tree->PeekFunctionList();
  ASSERT_NE(functions, nullptr);
  ASSERT_EQ(functions->GetCount(), 1);
  HReportParser parser(nullptr, nullptr, tree.release());
  ASSERT_NE(parser.FindTitleRow(2), nullptr);
  EXPECT_EQ(parser.FindTitleRow(2)->type, "title_row");
  EXPECT_EQ(parser.FindTitleRow(0), nullptr);
  EXPECT_EQ(parser.FindTitleRow(7), nullptr);
  EXPECT_TRUE(parser.HasFunctions());
  auto* caller = dynamic_cast<HFuncCallerNode*>(parser.GetTemplate()->GetNode(3));
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(caller->GetFunctionList(), parser.GetTemplate()->PeekFunctionList());
}

TEST(TemplateCorpus, WithoutFunctionsCallersHaveNoListAndTheListIsMadeOnRequest) {
  std::unique_ptr<HTemplateNodeList> tree = ReadBytes("<r><body><!-- begin_call #f# --></body></r>");
  ASSERT_EQ(tree->GetCount(), 1);
  EXPECT_EQ(static_cast<HFuncCallerNode*>(tree->GetNode(0))->GetFunctionList(), nullptr);
  EXPECT_EQ(tree->PeekFunctionList(), nullptr);
  EXPECT_EQ(tree->GetFunctionList()->GetCount(), 0);
  EXPECT_EQ(tree->GetNode(1), nullptr);
  EXPECT_EQ(tree->GetNode(-1), nullptr);
}

TEST(TemplateNodes, StylesAreOwnCopiesAndNoneLeavesNone) {
  HTextNode text;
  text.SetStyle(nullptr);
  EXPECT_EQ(text.GetStyle(), nullptr);
  CSSItemProperty style;
  style.fontSize = 22;
  text.SetStyle(&style);
  style.fontSize = 8;
  ASSERT_NE(text.GetStyle(), nullptr);
  EXPECT_EQ(text.GetStyle()->fontSize, 22);
  text.SetStyle(nullptr);
  EXPECT_EQ(text.GetStyle()->fontSize, 22);
}

TEST(TemplateNodes, AMalformedTemplateIsReadAsFarAsItGoes) {
  bool ok = false;
  std::unique_ptr<HTemplateNodeList> tree =
      ReadBytes("<r><body><tr><td>@A@</td></tr><tr><td>@B@</td></tr><tr><td>@C", &ok);
  EXPECT_TRUE(ok);
  EXPECT_GE(tree->GetCount(), 2);
}

struct StyleCase {
  const char* sheet;
  const char* selector;
  int32_t fontSize;
  double lineSpacing;
  const char* family;
};

TEST(TemplateStyles, RulesReadAsWritten) {
  const StyleCase cases[] = {
      {"#a {font-size: 12pt; line-height: normal; }", "a", 12, 2 * 25.4 / 72, "Arial"},
      {"#a {font-size: 12pt; line-height: 14pt; }", "a", 12, 14 * 25.4 / 72, "Arial"},
      {"#ab{font-size: 12pt; }", "a", 12, 0, "Arial"},  // the character before the brace is never the selector's
      {"#a {font-size: 9pt; } #a {font-size: 30pt; }", "a", 9, 0, "Arial"},
      {"#a {font-family: Arial; }", "a", 10, 0, "MSYH"},
      {"#a {font-family: \"Arial\", Times, serif; }", "a", 10, 0, "Arial"},
      {"#a {font-size: 12pt }", "a", 10, 0, "Arial"},  // no semicolon: the default stays
      {"#a {font-size: pt; }", "a", 0, 0, "Arial"},
      // Sizes no page prints, and no number, leave the default.
      {"#a {font-size: 1.2e119pt; }", "a", 10, 0, "Arial"},
      {"#a {font-size: -3e10pt; }", "a", 10, 0, "Arial"},
      {"#a {font-size: nanpt; }", "a", 10, 0, "Arial"},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.sheet);
    HStyleMap map;
    ReadStyleRules(c.sheet, map);
    ASSERT_EQ(map.count(c.selector), 1u);
    const CSSItemProperty& p = map[c.selector];
    EXPECT_EQ(p.fontSize, c.fontSize);
    EXPECT_DOUBLE_EQ(p.lineSpacing, c.lineSpacing);
    EXPECT_EQ(p.fontFamily, c.family);
  }
  for (const char* none : {"", "no rules here", "#a {font-size: 12pt; ", "#a font-size: 12pt; }"}) {
    HStyleMap map;
    ReadStyleRules(none, map);
    EXPECT_TRUE(map.empty()) << none;
  }
}

TEST(TemplateStyles, TextsOfDirectivesCellsAndKinds) {
  EXPECT_EQ(DirectiveArgument(" begin_if #IsFindings()# "), "IsFindings()");
  EXPECT_EQ(DirectiveArgument(" begin_while "), "");
  EXPECT_EQ(DirectiveArgument("#only one"), "");
  EXPECT_EQ(CellDataTag("@BPD@ mm"), "BPD");
  EXPECT_EQ(CellDataTag("@"), "");
  EXPECT_EQ(CellKind("to_bottom"), 9);
  EXPECT_EQ(CellKind("TITLE"), 0);
  EXPECT_EQ(CellKind("title"), 10);
  EXPECT_EQ(CellKind(""), 10);
  EXPECT_EQ(TemplateInteger("  -12px"), -12);
  EXPECT_EQ(TemplateInteger("px"), 0);
  EXPECT_EQ(TemplateInteger("99999999999"), INT32_MAX);
  EXPECT_DOUBLE_EQ(TemplateDecimal(" 2.75mm"), 2.75);
}

// --- templates that reach outside themselves ---

// A listener on the loopback address that tells whether anyone connected.
class Listener {
 public:
  Listener() {
    m_fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(m_fd, 4);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    m_port = ntohs(a.sin_port);
  }
  ~Listener() { close(m_fd); }
  int Port() const { return m_port; }
  // A connection waiting now (the reader has returned, so any request it
  // made is already queued).
  bool Connected() const {
    pollfd p{m_fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
  }

 private:
  int m_fd = -1;
  int m_port = 0;
};

std::string Bomb(int levels) {
  std::string dtd = "<!DOCTYPE r [<!ENTITY e0 \"lol lol lol lol lol lol lol lol lol lol\">";
  for (int i = 1; i <= levels; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) dtd += "&e" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  return "<?xml version=\"1.0\"?>" + dtd + "]><r><body><tr><td>@x@&e" + std::to_string(levels) +
         ";</td></tr></body></r>";
}

std::vector<std::string> g_warnings;
void Record(const char* text) { g_warnings.push_back(text); }

TEST(TemplateSafety, OutsideEntitiesAndDtdsAreRefusedUnread) {
  TempRoot root;
  const std::string canary = root.Path() + "/canary.txt";
  std::ofstream(canary) << "CANARY-SECRET";
  Listener listener;
  const std::string http = "http://127.0.0.1:" + std::to_string(listener.Port());
  const std::string body = "<r><body><tr><td>@x@&ext;</td></tr></body></r>";
  const std::string cases[] = {
      "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" + canary + "\">]>" + body,
      "<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + canary + "\">]>" + body,
      "<!DOCTYPE r [<!ENTITY ext SYSTEM \"" + http + "/entity\">]>" + body,
      "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + http + "/param\"> %p;]><r/>",
      "<!DOCTYPE r SYSTEM \"" + http + "/external.dtd\"><r><body><tr><td>@x@</td></tr></body></r>",
      "<!DOCTYPE r PUBLIC \"-//X//Y\" \"file://" + canary + "\"><r><body><tr><td>@x@</td></tr></body></r>",
  };
  HTemplateWarningSink previous = SetTemplateWarningSink(&Record);
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml);
    bool ok = true;
    std::unique_ptr<HTemplateNodeList> tree = ReadBytes(xml, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(tree->GetCount(), 0);
    EXPECT_EQ(DumpTemplate(*tree).find("CANARY"), std::string::npos);
    EXPECT_FALSE(listener.Connected());
    // The same through the template operation: the warning, an empty tree.
    g_warnings.clear();
    root.WriteFile("D:\\T\\bad.xml", xml);
    std::unique_ptr<HTemplateNodeList> read(ReadReportTemplate("D:\\T\\bad.xml"));
    EXPECT_EQ(read->GetCount(), 0);
    EXPECT_EQ(g_warnings, std::vector<std::string>{"Report Template Error!"});
  }
  SetTemplateWarningSink(previous);
}

TEST(TemplateSafety, AnEntityBombStopsAtTheLimitWithinBoundedMemory) {
  const std::string bomb = Bomb(6);
  const memorycap::Outcome outcome = memorycap::RunWithin(64 << 20, [&] {
    bool ok = true;
    std::unique_ptr<HTemplateNodeList> tree = ReadBytes(bomb, &ok);
    return !ok && tree->GetCount() == 0;
  });
  EXPECT_EQ(outcome, memorycap::kDone);
  // A few entities within the limit are still expanded as text.
  bool ok = false;
  std::unique_ptr<HTemplateNodeList> small = ReadBytes(Bomb(1), &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(small->GetCount(), 1);
}

TEST(TemplateSafety, MissingAndUnreadableTemplatesWarnAndGiveAnEmptyTree) {
  TempRoot root;
  HTemplateWarningSink previous = SetTemplateWarningSink(&Record);
  struct Case {
    const char* path;
    const char* warning;
  } cases[] = {{"", "Report Template Missing!"},
               {"D:\\T\\absent.xml", "Report Template Error!"},
               {"D:\\T\\notxml.xml", "Report Template Error!"}};
  root.WriteFile("D:\\T\\notxml.xml", std::string("\x00\x01\x02 not xml", 12));
  for (const Case& c : cases) {
    g_warnings.clear();
    std::unique_ptr<HTemplateNodeList> tree(ReadReportTemplate(c.path));
    EXPECT_EQ(tree->GetCount(), 0) << c.path;
    EXPECT_EQ(g_warnings, std::vector<std::string>{c.warning}) << c.path;
  }
  SetTemplateWarningSink(previous);
}

// Every template the parser reads comes through the installed report
// toolkit; a toolkit that gives none leaves the parser an empty template,
// and taking it out brings the default reading back.
TEST(TemplateSafety, TheParserReadsThroughTheInstalledToolkit) {
  class Counting : public HReportAppToolkitInterface {
   public:
    HTemplateNodeList* ParseReportTemplate(const char* path) override {
      paths.push_back(path ? path : "");
      return nullptr;
    }
    std::vector<std::string> paths;
  } counting;
  TempRoot root;
  root.WriteFile("D:\\T\\one.xml", "<r><body><tr><td>@x@</td></tr></body></r>");
  HReportAppToolkitInterface* previous = SetReportAppToolkit(&counting);
  std::unique_ptr<HTemplateNodeList> through(ReadReportTemplate("D:\\T\\one.xml"));
  EXPECT_EQ(through->GetCount(), 0);
  EXPECT_EQ(counting.paths, std::vector<std::string>{"D:\\T\\one.xml"});
  EXPECT_EQ(SetReportAppToolkit(previous), &counting);
  std::unique_ptr<HTemplateNodeList> read(ReadReportTemplate("D:\\T\\one.xml"));
  EXPECT_EQ(read->GetCount(), 1);
}

TEST(TemplateSafety, DeepNestingIsCutRatherThanExhaustingTheStack) {
  std::string xml = "<r><body>";
  for (int i = 0; i < 5000; ++i) xml += "<format>";
  xml += "<tr><td>@deep@</td></tr>";
  for (int i = 0; i < 5000; ++i) xml += "</format>";
  xml += "</body></r>";
  bool ok = false;
  std::unique_ptr<HTemplateNodeList> tree = ReadBytes(xml, &ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(tree->GetCount(), 1);
}

}  // namespace
