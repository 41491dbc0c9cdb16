// The template walk over a scripted provider: the cursor terms, the
// condition operators, studies, side conditions and the stop flag.
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "support/TempRoot.h"
#include "zivudid/component/XmlParser/HXMLParser.h"
#include "zivudid/component/report/template/HReportParser.h"
#include "zivudid/component/report/template/HXMLNode.h"

namespace {

// Answers from a table (a condition not in it is false) and remembers every
// question with the item it was asked for.
class ScriptedProvider : public HReportDataProviderInterface {
 public:
  void GetTagData(int32_t itemId, const std::string& qualifier, std::vector<HReportDataPair>& tags) override {
    for (HReportDataPair& t : tags) t.value = t.key + "#" + std::to_string(itemId) + "/" + qualifier;
  }
  bool CheckCondition(int32_t itemId, const std::string& condition) override {
    asked.push_back(condition + "@" + std::to_string(itemId));
    // A list the provider walks itself (pictures) says yes so many times.
    if (auto left = lists.find(condition); left != lists.end()) return left->second-- > 0;
    auto it = answers.find(condition);
    return it != answers.end() && it->second;
  }
  void GetItemTree(std::vector<ReportItemNode>& tree) override { tree = items; }

  std::vector<ReportItemNode> items;
  std::map<std::string, bool> answers;
  std::map<std::string, int32_t> lists;
  std::vector<std::string> asked;
};

// Records each row as its first cell's tag and the item current when it came.
class RecordingLayout : public HReportLayoutInterface {
 public:
  RecordingLayout(HReportDataProviderInterface* provider, bool print) : HReportLayoutInterface(600, 800) {
    m_provider = provider;
    m_printParser = print;
  }
  void AddRow(HRowNodeList* row) override {
    auto* text = static_cast<HTextNode*>(row->GetCellList()->GetNode(0));
    rows.push_back((text ? text->text : std::string("?")) + ":" + std::to_string(GetParser()->GetCurrentItemId()));
    if (rows.size() == stopAfter) Stop();
  }
  void AddGroup(HGroupNode* group) override { rows.push_back("group:" + group->type); }
  void AddFormat(HFormatNode* format) override { rows.push_back("format:" + format->qualifier); }

  std::vector<std::string> rows;
  size_t stopAfter = 0;
};

ReportItemNode Item(int32_t id, std::vector<ReportItemNode> children = {}) { return {id, std::move(children)}; }

std::string Row(const std::string& tag) { return "<tr><td>@" + tag + "@</td></tr>"; }

struct Walk {
  ScriptedProvider provider;
  std::unique_ptr<RecordingLayout> layout;
  TempRoot root;

  std::vector<std::string> Run(const std::string& body, bool print = false, size_t stopAfter = 0) {
    root.WriteFile("D:\\T\\walk.xml", "<r><body>" + body + "</body></r>");
    layout = std::make_unique<RecordingLayout>(&provider, print);
    layout->stopAfter = stopAfter;
    layout->CreateParser(layout.get(), "D:\\T\\walk.xml")->Parse();
    return layout->rows;
  }
};

using Rows = std::vector<std::string>;

TEST(TemplateWalk, ALoopOverItemsRunsOncePerItemAndEndsWithNoCurrentItem) {
  Walk w;
  w.provider.items = {Item(11), Item(12), Item(13)};
  EXPECT_EQ(w.Run("<!-- begin_while #NextReportItem()# -->" + Row("v") + "<!-- end_while -->" + Row("after")),
            (Rows{"v:11", "v:12", "v:13", "after:-1"}));
}

TEST(TemplateWalk, NegatedStepAdvancesAsThePlainOne) {
  Walk w;
  w.provider.items = {Item(1), Item(2)};
  // Each "!" step moves the cursor; the branch taken is the opposite answer.
  EXPECT_EQ(w.Run("<!-- begin_if #!NextReportItem()# -->" + Row("no") + "<!-- else -->" + Row("yes") +
                  "<!-- end_if --><!-- begin_if #!NextReportItem()# -->" + Row("no") + "<!-- else -->" + Row("yes") +
                  "<!-- end_if --><!-- begin_if #!NextReportItem()# -->" + Row("end") + "<!-- end_if -->"),
            (Rows{"yes:1", "yes:2", "end:-1"}));
}

TEST(TemplateWalk, OperatorsSplitOnlyAtTheFirstKindAndKeepBlanks) {
  struct Case {
    const char* condition;
    std::map<std::string, bool> answers;
    bool taken;
    std::vector<std::string> asked;
  } cases[] = {
      {"A() && B()", {{"A() ", true}, {" B()", true}}, true, {"A() @1", " B()@1"}},
      {"A()&&B()", {{"B()", true}}, false, {"A()@1"}},  // stops at the first false
      {"A()||B()", {{"B()", true}}, true, {"A()@1", "B()@1"}},
      {"A()||B()", {{"A()", true}}, true, {"A()@1"}},
      {"A()&&B()||C()", {{"A()", true}, {"B()||C()", true}}, true, {"A()@1", "B()||C()@1"}},
      {"&&A()", {{"", true}, {"A()", true}}, true, {"@1", "A()@1"}},
      {"!A()", {{"A()", true}}, false, {"A()@1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    Walk w;
    w.provider.items = {Item(1)};
    w.provider.answers = c.answers;
    std::string body = "<!-- begin_if #NextReportItem()# --><!-- begin_if #" + std::string(c.condition) + "# -->" +
                       Row("then") + "<!-- else -->" + Row("else") + "<!-- end_if --><!-- end_if -->";
    EXPECT_EQ(w.Run(body), Rows{c.taken ? "then:1" : "else:1"});
    EXPECT_EQ(w.provider.asked, c.asked);
  }
}

TEST(TemplateWalk, AStudyIsEnteredFromItsSubItemAndLeftAsItWas) {
  Walk w;
  // Item 1 holds studies 10 and 20, each with measured items.
  w.provider.items = {Item(1, {Item(10, {Item(101), Item(102)}), Item(20, {Item(201)})}), Item(2)};
  w.provider.answers = {{"IsStudy()", true}};
  const std::string body =
      "<!-- begin_while #NextReportItem()# -->" + Row("item") +
      "<!-- begin_if #IsStudy()# -->" + Row("not-entered") + "<!-- end_if -->"
      "<!-- begin_while #NextSubItem()# -->"
      "<!-- begin_if #IsStudy()# -->" + Row("study") +
      "<!-- begin_while #NextSubItem()# -->" + Row("value") + "<!-- end_while --><!-- end_if -->"
      "<!-- end_while --><!-- end_while -->";
  // Before any sub item is stepped onto, IsStudy() holds but enters nothing;
  // inside, the study's items are the list and its children the sub items.
  EXPECT_EQ(w.Run(body), (Rows{"item:1", "not-entered:1", "study:10", "value:101", "value:102", "study:20",
                               "value:201", "item:2", "not-entered:2"}));
}

TEST(TemplateWalk, ASideConditionStartsEveryChildFromTheSameItem) {
  Walk w;
  w.provider.items = {Item(1, {Item(5), Item(6), Item(7)})};
  w.provider.answers = {{"IsLeftRightItem()", true}, {"IsOther()", true}};
  const std::string step = "<!-- begin_if #NextSubItem()# -->" + Row("sub") + "<!-- end_if -->";
  const std::string body = "<!-- begin_if #NextReportItem()# -->"
                           "<!-- begin_if #IsLeftRightItem()# -->" + step + step + "<!-- end_if -->" +
                           step + step +
                           "<!-- begin_if #IsOther()# -->" + step + step + "<!-- end_if --><!-- end_if -->";
  // Under the side condition both steps land on 5; after it the flag is
  // reset, so the cursor moves on from there.
  EXPECT_EQ(w.Run(body), (Rows{"sub:5", "sub:5", "sub:5", "sub:6", "sub:7"}));
}

TEST(TemplateWalk, TheStopFlagEndsTheWalkInsideALoop) {
  Walk w;
  w.provider.items = {Item(1), Item(2), Item(3), Item(4)};
  EXPECT_EQ(w.Run("<!-- begin_while #NextReportItem()# -->" + Row("a") + Row("b") + "<!-- end_while -->" + Row("c"),
                  false, 3),
            (Rows{"a:1", "b:1", "a:2"}));
  // The next run starts over.
  w.layout->rows.clear();
  w.layout->stopAfter = 0;
  w.layout->GetParser()->Parse();
  EXPECT_EQ(w.layout->rows.size(), 9u);
}

TEST(TemplateWalk, NoItemsGiveNoWorksheetRowsButThePrintedReportStillWalks) {
  Walk w;
  const std::string body = Row("fixed") + "<!-- begin_if #NextReportItem()# -->" + Row("x") + "<!-- end_if -->";
  EXPECT_TRUE(w.Run(body).empty());
  EXPECT_EQ(w.Run(body, true), Rows{"fixed:-1"});
}

TEST(TemplateWalk, FunctionsGroupsFormatsAndTheHeaderReachTheLayout) {
  Walk w;
  w.provider.items = {Item(4)};
  w.root.WriteFile("D:\\T\\f.xml", "<r><func id='f'>" + Row("in-f") + "</func><body>"
                                   "<!-- begin_call #f# --><!-- end_call --><!-- begin_call #nothing# -->"
                                   "<!-- end_call --><table rules='groups' type='growth_curve_group'>" +
                                       Row("g") + "</table><format qualifier='Fetus2'>" + Row("fm") +
                                       "</format></body><header>" + Row("head") + "</header></r>");
  RecordingLayout layout(&w.provider, false);
  HReportParser* parser = layout.CreateParser(&layout, "D:\\T\\f.xml");
  parser->Parse();
  parser->ParseHeader();
  EXPECT_EQ(layout.rows, (Rows{"in-f:-1", "group:growth_curve_group", "format:Fetus2", "head:-1"}));
  layout.SetQualifier("Fetus2");
  std::vector<HReportDataPair> requests(1);
  requests[0].key = "BPD";
  layout.FetchValue(requests);
  EXPECT_EQ(requests[0].value, "BPD#-1/Fetus2");
}

TEST(TemplateWalk, PrintedReportWalksGroupItemsAsItsList) {
  Walk w;
  w.provider.items = {Item(1, {Item(10), Item(11)}), Item(2, {Item(20)})};
  w.provider.answers = {{"IsStudy()", true}};
  const std::string body = "<!-- begin_while #NextReportItem()# -->" + Row("study") +
                           "<!-- begin_if #IsStudy()# --><!-- begin_while #HasSubItem()&&NextSubItem()# -->" +
                           Row("sub") + "<!-- end_while --><!-- end_if --><!-- end_while -->";
  EXPECT_EQ(w.Run(body, true), (Rows{"study:1", "sub:10", "sub:11", "study:2", "sub:20"}));
}

// A loop whose condition never turns false ends the walk, with or without
// rows in its body, and the log names the template; a loop over a long list
// of the provider's (pictures) still runs to its end.
TEST(TemplateWalk, ALoopThatNeverEndsStopsTheWalkAndNamesItsTemplate) {
  const struct {
    const char* condition;
    std::string body;
    bool print;
  } cases[] = {
      {"!NextSubItem()", "", false},
      {"!NextSubItem()", Row("v"), false},
      {"!IsNeverTrue()", "", true},
      {"!IsNeverTrue()", Row("v"), true},
      {"NextReportItem()||!IsNeverTrue()", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + (c.body.empty() ? " without rows" : " with rows"));
    Walk w;
    w.provider.items = {Item(1), Item(2, {Item(20)})};
    LogCapture log(HLogLevel::Warning);
    const Rows rows = w.Run(std::string("<!-- begin_while #") + c.condition + "# -->" + c.body +
                                "<!-- end_while -->" + Row("after"),
                            c.print);
    EXPECT_TRUE(w.layout->GetParser()->StoppedByEndlessLoop());
    EXPECT_TRUE(rows.empty() || rows.back() != "after:-1");
    EXPECT_LT(rows.size(), 5000u);
    const std::string text = log.Take();
    EXPECT_NE(text.find("D:\\T\\walk.xml stopped"), std::string::npos) << text;
    EXPECT_NE(text.find(c.condition), std::string::npos) << text;
  }
  Walk pictures;
  pictures.provider.items = {Item(1)};
  pictures.provider.lists = {{"USPicture_OneColPerRow()", 40}};
  const Rows rows = pictures.Run("<!-- begin_while #USPicture_OneColPerRow()# -->" + Row("p") + "<!-- end_while -->" +
                                 Row("after"));
  EXPECT_EQ(rows.size(), 41u);
  EXPECT_EQ(rows.back(), "after:-1");
  EXPECT_FALSE(pictures.layout->GetParser()->StoppedByEndlessLoop());
}

}  // namespace
