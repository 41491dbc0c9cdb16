// The comment data layer and the library editing model over the real pools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HCommentData.h"
#include "zivudid/component/patient/annotation/HCommentListView.h"
#include "graphics/src/Hfontdesc.h"
#include "zivudid/framework/simulator/HUIManager.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HWidget.h"
#include "zivudid/framework/widgets/HViewHeader.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"

namespace {

// Runs the real definition and library pools and fakes only the two outward services, the stores
// and the package check. Each test gets its own fixture object, and TearDown destroys both pools,
// so comments typed and libraries filed in one test don't reach the next.
class CommentData : public ::testing::Test {
 protected:
  // The returned reference is dropped: the call is there to have the library pool made before a
  // test body looks anything up. The fourth service, the package check, stays null until a test
  // calls Offer.
  void SetUp() override {
    Libs();
    SetCommentServices({nullptr, nullptr, &comm, nullptr});
  }
  void TearDown() override {
    // The services are pointers to members of this fixture, so they are cleared before the fixture
    // goes away.
    SetCommentServices({});
    // Libraries hand out their comments as pointers to definitions, so the library pool goes
    // before the pool of definitions they refer to.
    HCommentLibDefPool::DestroyInstance();
    HCommentDefPool::DestroyInstance();
  }
  static HCommentDefPool& Defs() { return HCommentDefPool::GetInstance(); }
  static HCommentLibDefPool& Libs() { return HCommentLibDefPool::GetInstance(); }
  // A null row text is written as "<null>", because building a std::string from a null pointer is
  // undefined. An empty row comes out as "", so the two stay distinct in a failed comparison.
  static std::vector<std::string> Texts(HCommentDataModel& model) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < model.GetRowCount(); ++r) out.push_back(model.GetRowText(r) ? model.GetRowText(r) : "<null>");
    return out;
  }
  // Walks the raw entries rather than the rows, so comments hidden by the current offer are listed
  // too.
  static std::vector<std::string> Texts(const HCommentLibDef& lib) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < lib.GetRawCount(); ++i) out.push_back(lib.GetRawAt(i)->GetText());
    return out;
  }
  // What the stores were told.
  struct Comm : HCommentCommInterface {
    // The shared store has no exam mode, so it is logged as -1, which can't be mistaken for the
    // modes 4, 7 and 9 below.
    void SaveCommonComments() override { saved.push_back(-1); }
    void SaveComments(int32_t examMode) override { saved.push_back(examMode); }
    void ReloadCommonComments() override { reloaded.push_back(-1); }
    void ReloadComments(int32_t examMode) override { reloaded.push_back(examMode); }
    // Kept apart from the ordinary reloads, so a test can tell which of the two calls was made.
    void ReloadCommentBlock(int32_t examMode) override { factory.push_back(examMode); }
    std::vector<HCommentExamModeEntry> GetExamModeList(size_t capacity) override {
      std::vector<HCommentExamModeEntry> out{{4, "Abdomen"}, {7, "Heart"}, {9, "Thyroid"}};
      if (out.size() > capacity) out.resize(capacity);
      return out;
    }
    // Each list keeps its calls in order, but the order between a save and a reload is not
    // recorded.
    std::vector<int32_t> saved, reloaded, factory;
  } comm;
  // Offers only the packages it is given.
  struct Check : HCommentPresetParamCheckInterface {
    void FillAvailableCategories(std::vector<int32_t>& out) override { out = offered; }
    std::vector<int32_t> offered;
  } check;
  // The list must be set and the services registered before the refresh, since the layer works out
  // availability from what the check reports. An empty list means that nothing is offered, which
  // differs from having no check at all.
  void Offer(std::vector<int32_t> categories) {
    check.offered = std::move(categories);
    SetCommentServices({nullptr, nullptr, &comm, &check});
    layer.RefreshAvailability();
  }
  static std::vector<int32_t> Ids(const std::vector<HCommentLibraryEntry>& entries) {
    std::vector<int32_t> out;
    for (const HCommentLibraryEntry& e : entries) out.push_back(e.id);
    return out;
  }
  HCommentDataLayer layer;
};

TEST_F(CommentData, TypedTextsBecomeTheUsersCommentsOnceAndOnlyWithACompanion) {
  HCommentLibDef* companion = layer.GetUserLibrary(1020);
  ASSERT_NE(companion, nullptr);
  // Read before the comment is added, since adding it uses this id up.
  const int32_t next = Defs().NextFreeId(HCommentDefPool::kCustomFloor);
  HCommentDef* typed = layer.AddCustomComment(1020, "Left lobe nodule");
  ASSERT_NE(typed, nullptr);
  EXPECT_TRUE(typed->IsCustom());
  EXPECT_EQ(typed->GetId(), next);
  EXPECT_TRUE(companion->ContainsId(next));
  EXPECT_EQ(layer.AddCustomComment(1020, "Left lobe nodule"), typed) << "the same text is the same comment";
  EXPECT_EQ(companion->GetRawCount(), 1);
  // A built-in term is found, not copied; an empty text and a library
  // without companion make nothing.
  const HCommentDef* term = Defs().FindById(310);
  ASSERT_NE(term, nullptr);
  // The built-in definition itself comes back, and the companion still holds one entry: a standard
  // term isn't filed among the user's comments.
  EXPECT_EQ(layer.AddCustomComment(1020, term->GetText()), term);
  EXPECT_EQ(companion->GetRawCount(), 1);
  // Counted after the successful additions, so the comparison below shows that the refused ones
  // leave no stray definition behind.
  const int32_t count = Defs().GetCount();
  EXPECT_EQ(layer.AddCustomComment(1020, ""), nullptr);
  EXPECT_FALSE(layer.AddCustomCommentText(1020, ""));
  EXPECT_EQ(layer.AddCustomComment(999, "Elsewhere"), nullptr);
  EXPECT_EQ(Defs().GetCount(), count);
}

TEST_F(CommentData, AnExamLibraryIsSavedUnlessItsNameIsAnothersAndAUsersCommentGoesWithItsLastLibrary) {
  HCommentDef* typed = layer.AddCustomComment(1020, "Gall sludge");
  HCommentDef* term = Defs().FindById(310);
  ASSERT_TRUE(typed && term);
  // The term is passed twice on purpose. Its second appearance is dropped and the first keeps its
  // place, so three pointers give two entries.
  ASSERT_TRUE(layer.SaveExamLibrary(7, "Mine", {term, typed, term}));
  HCommentLibDef* lib = Libs().FindById(7 + HCommentLibDefPool::kDefaultOffset);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetType(), 2);
  EXPECT_STREQ(lib->GetName(), "Mine");
  EXPECT_EQ(Texts(*lib), (std::vector<std::string>{term->GetText(), "Gall sludge"})) << "each once";
  EXPECT_EQ(layer.FirstExamLibrary(7, true), lib) << "filed under the exam mode";
  // Typing the comment and saving the library together reach the shared store once, and then the
  // store of exam mode 7.
  EXPECT_EQ(comm.saved, (std::vector<int32_t>{-1, 7}));
  // A standard library's name is taken: nothing changes.
  const char* standard = Libs().FindById(1020)->GetName();
  // An empty standard name would make the clash checks below meaningless.
  ASSERT_TRUE(standard && *standard);
  // The second argument is the library left out of the search, so that a library doesn't clash
  // with its own name.
  EXPECT_TRUE(layer.IsLibraryNameUsed(standard, lib));
  // The name is checked before the contents are touched: had the new list been written first, the
  // library would now hold the term alone.
  EXPECT_FALSE(layer.SaveExamLibrary(7, standard, {term}));
  EXPECT_EQ(Texts(*lib), (std::vector<std::string>{term->GetText(), "Gall sludge"}));
  EXPECT_STREQ(lib->GetName(), "Mine");
  EXPECT_EQ(layer.FindLibraryByName("Mine", nullptr, true), lib);
  EXPECT_EQ(layer.FindLibraryByName("Mine", nullptr), nullptr) << "exam libraries skipped";

  // The id is copied first because the removal destroys the definition, after which `typed`
  // dangles.
  const int32_t id = typed->GetId();
  // The call names library 1020, yet the comment also leaves the exam library. With no library
  // holding it, the definition goes as well.
  layer.RemoveCustomComment(1020, id);
  EXPECT_FALSE(lib->ContainsId(id));
  EXPECT_FALSE(layer.GetUserLibrary(1020)->ContainsId(id));
  EXPECT_EQ(Defs().FindById(id), nullptr) << "its last reference gone";
  EXPECT_EQ(HCommentDataLayer::GetLibraryCategory(1021), 3);
  // An id that isn't a known library falls back to category 0, which is also the abdominal
  // library's category, so 0 alone doesn't prove that the library exists.
  EXPECT_EQ(HCommentDataLayer::GetLibraryCategory(5000), 0);
}

TEST_F(CommentData, TheMenuOffersTheExamsNonEmptyLibrariesOfOfferedCategoriesInItsOrder) {
  // Exam mode 7 has its own library and the abdominal companion filed under
  // it, ahead of the standard libraries.
  ASSERT_TRUE(layer.SaveExamLibrary(7, "Mine", {Defs().FindById(310)}));
  // Without a comment of its own the companion would be empty, and the menu would leave it out.
  ASSERT_NE(layer.AddCustomComment(1020, "Gall sludge"), nullptr);
  ASSERT_TRUE(layer.AssignLibraryToExam(7, layer.GetUserLibrary(1020)));
  {
    const HCommentLibDefPool::ExamLibIterator list(7, true);
    // Guards the two fixed positions read next.
    ASSERT_GE(list.GetCount(), 3);
    ASSERT_EQ(list.GetAt(0)->GetType(), 2);
    ASSERT_EQ(list.GetAt(1)->GetId(), 2030);
  }
  // What each offer should list: the exam's list, less the exam and
  // touch-pad libraries, the empty ones and those of other categories. (A
  // library whose texts are all hidden counts as empty.)
  const auto expected = [](const HCommentLibDefPool::ExamLibIterator& list, const std::vector<int32_t>& offered) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      const HCommentLibDef* lib = list.GetAt(i);
      // A companion's id is its standard library's id plus 1010, so 2030 is taken back to 1020 and
      // judged by that library's category.
      const int32_t base = lib->GetType() == 1 ? lib->GetId() - 1010 : lib->GetId();
      if (lib->GetType() < 2 && lib->GetRowCount() > 0 &&
          std::count(offered.begin(), offered.end(), HCommentDataLayer::GetLibraryCategory(base)))
        ids.push_back(lib->GetId());
    }
    return ids;
  };
  // From everything offered down to nothing, so both a full menu and an empty one are compared.
  for (const std::vector<int32_t>& offered : {std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 3}, {0}, {}}) {
    Offer(offered);
    const HCommentLibDefPool::ExamLibIterator list(7, true);
    const std::vector<int32_t> ids = Ids(layer.ListAvailableLibraries(7, 64));
    EXPECT_EQ(ids, expected(list, offered)) << offered.size() << " categories offered";
    // Both counts are 1 or 0: the companion is listed exactly when category 0 is offered.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 2030), std::count(offered.begin(), offered.end(), 0))
        << "the companion counts as the abdominal library";
    EXPECT_EQ(layer.IndexOfAvailableLibrary(7, 99), static_cast<int32_t>(ids.size())) << "fewer: the number found";
    // The index returned is a position in the exam's whole list, not in the menu. With every
    // category offered, menu entry 0 is the companion at list position 1, because position 0 holds
    // the exam library that the menu skips.
    for (size_t n = 0; n < ids.size(); ++n)
      EXPECT_EQ(list.GetAt(layer.IndexOfAvailableLibrary(7, static_cast<int32_t>(n)))->GetId(), ids[n]);
    // Availability of a single library depends on its category, with 2030 again judged as 1020.
    for (int32_t library : {1020, 1021, 1023, 2030})
      EXPECT_EQ(layer.IsLibraryAvailable(library),
                std::count(offered.begin(), offered.end(), HCommentDataLayer::GetLibraryCategory(
                                                               library == 2030 ? 1020 : library)) == 1)
          << library;
  }
  // The loop ended with nothing offered, so the full offer is set again before the size limits are
  // tried.
  Offer({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(layer.ListAvailableLibraries(7, 2).size(), 2u) << "at most the room given";
  const std::vector<HCommentLibraryEntry> standard = layer.ListStandardLibraries(64);
  EXPECT_EQ(standard.size(), 10u);
  for (const HCommentLibraryEntry& e : standard) {
    EXPECT_EQ(layer.FindLibraryById(e.id)->GetType(), 0);
    // Names are held to 63 characters.
    EXPECT_LE(e.name.size(), 63u);
  }
}

TEST_F(CommentData, ACommentIsShownOnlyWhereALibraryOfAnOfferedCategoryHoldsIt) {
  HCommentDef* typed = layer.AddCustomComment(1021, "Mitral jet");
  ASSERT_NE(typed, nullptr);
  std::vector<int32_t> libraries;
  layer.ListCategoriesOfComment(libraries, typed);
  EXPECT_EQ(libraries, (std::vector<int32_t>{1021})) << "the companion's standard library";
  // A built-in term of the cardiac library, and the categories of every
  // built-in library holding it.
  HCommentDef* term = Libs().FindById(1021)->GetRawAt(0);
  // The term is picked by position, not by text, so the expectations below are worked out from the
  // libraries found to hold it.
  layer.ListCategoriesOfComment(libraries, term);
  ASSERT_FALSE(libraries.empty());
  std::vector<int32_t> termCategories;
  for (int32_t library : libraries) {
    EXPECT_EQ(Libs().FindById(library)->GetType(), 0);
    EXPECT_TRUE(Libs().FindById(library)->ContainsId(term->GetId()));
    termCategories.push_back(HCommentDataLayer::GetLibraryCategory(library));
  }
  // The complement of the term's categories: offering exactly these must hide it. If its libraries
  // had categories 0 and 3, this would be the other eight.
  std::vector<int32_t> others;
  for (int32_t c = 0; c < 10; ++c)
    if (!std::count(termCategories.begin(), termCategories.end(), c)) others.push_back(c);
  HCommentDef* blank = Defs().FindById(HCommentDefPool::kBlankId);
  ASSERT_NE(blank, nullptr);
  // The typed comment lives only in the companion of 1021, so it follows category 3. The term
  // needs just one of its own categories. The blank comment has no column because it stays
  // available in each case, even with nothing offered.
  const struct {
    std::vector<int32_t> offered;
    bool typed, term;
  } cases[] = {
      {{3}, true, true},
      {others, std::count(others.begin(), others.end(), 3) == 1, false},
      {{}, false, false},
      {termCategories, std::count(termCategories.begin(), termCategories.end(), 3) == 1, true},
  };
  for (const auto& c : cases) {
    Offer(c.offered);
    EXPECT_EQ(layer.IsCommentAvailable(typed), c.typed) << c.offered.size();
    EXPECT_EQ(typed->IsAvailable(), c.typed) << "the shown flag follows";
    EXPECT_EQ(layer.IsCommentAvailable(term), c.term) << c.offered.size();
    EXPECT_EQ(term->IsAvailable(), c.term);
    EXPECT_TRUE(layer.IsCommentAvailable(blank));
    EXPECT_TRUE(blank->IsAvailable());
  }
}

TEST_F(CommentData, LibrariesAreMadeUnderTheExamModeAndTheStoresAreToldWhatChanged) {
  HCommentLibDef* exam = layer.CreateExamLibrary(9, "Neck");
  ASSERT_NE(exam, nullptr);
  // An exam library's id is its exam mode plus 10.
  EXPECT_EQ(exam->GetId(), 19);
  EXPECT_EQ(layer.CreateExamLibrary(9, "Throat"), exam) << "made once, renamed";
  EXPECT_STREQ(exam->GetName(), "Throat");
  const char* standard = Libs().FindById(1020)->GetName();
  EXPECT_EQ(layer.CreateTouchpadLibrary(9, standard), nullptr) << "a name another library bears";
  HCommentLibDef* pad = layer.CreateTouchpadLibrary(9, "Pad");
  ASSERT_NE(pad, nullptr);
  // Touch-pad libraries have their own id range, so exam mode 9 can have both 19 and 3049 without
  // a collision.
  EXPECT_EQ(pad->GetId(), 9 + 3040);
  EXPECT_EQ(pad->GetType(), 3);
  EXPECT_EQ(layer.CreateTouchpadLibrary(9, "Pad"), pad) << "its own name is no clash";
  EXPECT_EQ(layer.FirstTouchpadLibrary(9, false), nullptr) << "not filed yet";
  ASSERT_TRUE(layer.AssignLibraryToExam(9, pad));
  // The library made for mode 9 is filed under mode 4 here: the id a library is made with doesn't
  // tie it to that mode's list.
  ASSERT_TRUE(layer.AssignLibraryToExam(4, exam));
  EXPECT_EQ(layer.FirstTouchpadLibrary(9, false), pad);
  EXPECT_EQ(layer.FirstTouchpadLibrary(9, true), nullptr) << "it is empty";
  std::vector<int32_t> exams;
  // The second argument is an exam mode to leave out, and -1 leaves out none. The pad is filed
  // under mode 9 alone, so leaving out 9 gives 0.
  EXPECT_EQ(layer.GetLibraryExams(pad->GetId(), -1, exams), 1);
  EXPECT_EQ(layer.GetLibraryExams(pad->GetId(), 9, exams), 0);
  // Making or renaming a library tells the stores nothing. Each of the two assignments reports the
  // shared store first and then the mode it filed under.
  EXPECT_EQ(comm.saved, (std::vector<int32_t>{-1, 9, -1, 4}));

  HCommentDef* typed = layer.AddCustomComment(1020, "Nodule");
  ASSERT_NE(typed, nullptr);
  EXPECT_EQ(layer.FindCustomCommentId("Nodule"), typed->GetId());
  EXPECT_EQ(layer.FindCustomCommentId("nodule"), 0) << "byte for byte";
  EXPECT_EQ(layer.FindCustomCommentId(Defs().FindById(310)->GetText()), 0) << "a built-in term is no custom one";

  layer.ReloadLibraries();
  EXPECT_EQ(comm.reloaded, (std::vector<int32_t>{-1, 4, 7, 9})) << "the shared store, then every exam mode";
  // The editing model asks the same of the data layer.
  HCommentDataModel model;
  // Cleared after the model is made, so the log holds only what the refresh calls below ask for.
  comm.reloaded.clear();
  model.RefreshPresets();
  EXPECT_EQ(comm.reloaded, (std::vector<int32_t>{-1}));
  model.RefreshExamModes();
  // The log was not cleared in between: the first -1 is from RefreshPresets, and the remaining
  // four are the full reload.
  EXPECT_EQ(comm.reloaded, (std::vector<int32_t>{-1, -1, 4, 7, 9}));
  layer.ReloadExamMode(7);
  EXPECT_EQ(comm.factory, (std::vector<int32_t>{7}));
  EXPECT_EQ(layer.ListExamModes(2).size(), 2u);
  EXPECT_EQ(&HCommentToolInterface::GetInstance(), &HCommentToolInterface::GetInstance());
}

TEST_F(CommentData, TheModelsRowsTrimCompactAndStoreWithoutEmptyRows) {
  HCommentDataModel model;
  model.LoadLibrary(nullptr);
  EXPECT_EQ(model.GetRowCount(), 0);
  EXPECT_EQ(model.GetRowText(0), nullptr);

  HCommentDef* liver = Defs().FindByText("Liver");
  ASSERT_NE(liver, nullptr);
  // A comment of a single space, used to show where the model tells a blank text from an empty
  // one.
  HCommentDef* oneBlank = Defs().GetOrCreateCustom(30000, " ");
  HCommentLibDef source(0, nullptr);
  source.Append(liver);
  source.Append(oneBlank);
  model.LoadLibrary(&source);
  model.AppendBlankRows(2);
  // The rows are now "Liver", " ", "" and "". The count stops at the single space and gives 2, but
  // the trim that follows removes that row as well and leaves one.
  EXPECT_EQ(model.CountTrailingEmptyRows(), 2) << "one blank counts as text here";
  model.TrimTrailingEmptyRows();
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver"}));
  EXPECT_EQ(source.GetRawCount(), 2) << "the pooled library is not the copy";

  // The next free row: after the last text, one blank row appended for it.
  EXPECT_EQ(model.GetInsertRow(), 1);
  EXPECT_EQ(model.GetRowCount(), 2);
  // A definition the copy holds, and a text no definition has, change
  // nothing.
  model.SetRowDef(liver, 1);
  EXPECT_EQ(model.GetRowId(1), HCommentDefPool::kBlankId);
  model.InsertTextAt("No such comment text", 0);
  // Trimming and adding blank rows don't count as a modification either.
  EXPECT_FALSE(model.IsModified());
  HCommentDef* kidney = Defs().FindByText("Kidney");
  ASSERT_NE(kidney, nullptr);
  model.SetRowDef(kidney, 1);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver", "Kidney"}));
  // After the swap and the extra blank row the model has three rows, "Kidney", "Liver" and "", of
  // which two are stored.
  model.SwapRows(0, 1);
  model.AppendBlankRows(1);
  HCommentLibDef target(0, nullptr);
  // Gives the target an old entry, to show that storing replaces the contents instead of adding to
  // them.
  target.Append(oneBlank);
  model.StoreInto(&target, "ignored");
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"Kidney", "Liver"})) << "no empty row stored";
  model.RemoveRowByText("Kidney");
  EXPECT_TRUE(model.IsModified());
  // The blank row appended before storing is gone by now too.
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver"}));
}

// The pools rebuilt under a working copy: it is made again from its ids, so
// that no row points at a definition that is gone.
TEST_F(CommentData, TheModelMakesItsCopyAgainAfterThePoolsAreRebuilt) {
  HCommentDataModel model;
  model.LoadLibrary(Libs().FindById(1020));
  // Copied into strings, because the texts the model returns belong to definitions that are about
  // to be destroyed.
  const std::vector<std::string> before = Texts(model);
  ASSERT_GT(before.size(), 2u);
  // The typed text goes to the companion of 1020 and not into the loaded rows, so the rows must
  // still equal `before` at the end.
  model.AddCustomText(1020, "Typed before");
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
  Libs();
  EXPECT_EQ(Texts(model), before);
  // The lookup uses a definition from the new pool, so it finds row 1 only if the copy now points
  // at the new definitions.
  EXPECT_EQ(model.GetRowOfDef(Defs().FindByText(before[1].c_str())), 1);
}

}  // namespace

namespace {

// A list of `columns` columns the operator lays a model out in.
struct Grid {
  explicit Grid(int32_t columns, int32_t spare, bool readOnly = true) : list(nullptr, 1, 0, 0, 400, 300, nullptr) {
    const std::vector<int16_t> widths(static_cast<size_t>(columns), 100);
    list.SetColumnWidthsAndHeader(columns, widths.data());
    oper = std::make_unique<HCommentListViewOper>(&list, spare, readOnly);
  }
  // Declared before `oper`, which is given its address: members are built in this order and
  // destroyed in reverse, so the list outlives the operator.
  HListView list;
  std::unique_ptr<HCommentListViewOper> oper;
};

// Each text should be a term of the pool, as it is looked up and not created. The library is a
// free-standing one that borrows the pool's definitions.
HCommentLibDef LibraryOf(const std::vector<const char*>& texts) {
  HCommentLibDef lib(0, nullptr);
  for (const char* t : texts) lib.Append(HCommentDefPool::GetInstance().FindByText(t));
  return lib;
}

TEST_F(CommentData, TheListLaysTheModelOutAsWholeGridRowsWithItsSpareRows) {
  struct Case {
    int32_t columns, spare, comments, items;
  };
  const std::vector<const char*> seven = {"Liver", "Kidney", "Spleen", "Bladder", "Pancreas", "Heart", "Stomach"};
  // The item count is the comments divided by the columns, rounded up, plus the spare rows. Seven
  // comments in three columns need 3 rows, and one spare makes 4, or 12 cells.
  for (const Case& c : {Case{1, 0, 3, 3}, Case{3, 1, 7, 4}, Case{2, 1, 4, 3}}) {
    SCOPED_TRACE(c.columns);
    Grid grid(c.columns, c.spare);
    HCommentLibDef lib = LibraryOf(std::vector<const char*>(seven.begin(), seven.begin() + c.comments));
    // Catches a text the pool doesn't know before it can distort the layout counts.
    ASSERT_EQ(lib.GetRowCount(), c.comments);
    HCommentDataModel model;
    model.LoadLibrary(&lib);
    grid.oper->Fill(model);
    EXPECT_EQ(grid.list.GetItemCount(), c.items);
    EXPECT_EQ(grid.oper->GetCellCount(), c.items * c.columns);
    EXPECT_STREQ(grid.oper->GetTextAt(c.comments - 1), seven[static_cast<size_t>(c.comments - 1)]);
    if (c.comments < c.items * c.columns) {
      EXPECT_STREQ(grid.oper->GetTextAt(c.comments), "") << "padded with blank cells";
    } else {
      EXPECT_EQ(grid.oper->GetTextAt(c.comments), nullptr) << "no cell past the grid";
    }
    EXPECT_EQ(grid.oper->GetTextAt(-1), nullptr);
    EXPECT_EQ(grid.list.GetItemData(0), model.GetRowId(0)) << "an item carries its first comment's id";
  }
}

TEST_F(CommentData, TheListMovesCommentsInsideTheGridAndTypesLibraryTextsIntoTheCurrentCell) {
  Grid grid(2, 0);
  HCommentLibDef lib = LibraryOf({"Liver", "Kidney", "Spleen"});
  HCommentDataModel model;
  model.LoadLibrary(&lib);
  // Filling also pads the model itself to whole grid rows, so the three comments become four rows,
  // the last one empty.
  grid.oper->Fill(model);
  // At the edges nothing moves.
  grid.oper->MoveUp(1, model);
  // Cell 2 is the first of the second row: moving left doesn't wrap round to the end of the row
  // above.
  grid.oper->MoveLeft(2, model);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver", "Kidney", "Spleen", ""}));
  // Moving down swaps with the cell one column count further on, here 0 with 2.
  grid.oper->MoveDown(0, model);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Spleen", "Kidney", "Liver", ""}));
  EXPECT_EQ(grid.oper->GetCurrentIndex(), 2) << "the moved comment is selected";
  grid.oper->MoveRight(2, model);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Spleen", "Kidney", "", "Liver"}));
  // Into the empty current cell; then, the next cell holding a comment,
  // after it.
  grid.oper->SelectCell(2, true);
  grid.oper->InsertText(model, "Heart", true);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Spleen", "Kidney", "Heart", "Liver"}));
  grid.oper->SelectCell(0, true);
  // Cell 0 is taken and so is cell 1, so the text goes in at 1 and pushes the rest along. Five
  // comments no longer fit four cells, and the model is padded to six.
  grid.oper->InsertText(model, "Bladder", true);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Spleen", "Bladder", "Kidney", "Heart", "Liver", ""}));
}

// A typed-over cell: what the edit box holds when it loses the focus is
// shown and marks the cell's record changed; the same text again leaves it
// unchanged; a cell not being edited has nothing to commit.
TEST_F(CommentData, AnEditableListCellKeepsWhatWasTypedAndMarksItChanged) {
  // The toolkit's edit box, without a look.
  struct PlainEdit : HAbstractUIDelegate {
    void Paint(HPainter&, HRectView*) override {}
    HWidget* Create(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w, int32_t h,
                    HCtrlAbstractFactory*) override {
      return new HEditText(parent, id, x, y, w, h);
    }
  };
  // Registered before the first BeginEdit, so that the cells can get an edit box from the toolkit.
  HUIManager::Instance().RegisterDelegate(KIND_EDIT_TEXT, new PlainEdit);
  // The last argument turns read-only off, which makes the cells the editable kind that the cast
  // below expects.
  Grid grid(2, 0, false);
  HCommentLibDef lib = LibraryOf({"Liver", "Kidney", "Spleen"});
  HCommentDataModel model;
  model.LoadLibrary(&lib);
  grid.oper->Fill(model);
  struct Case {
    int32_t index;
    const char* typed;  // nullptr: no edit box opened
    const char* shown;
    uint8_t changed;
  };
  // In turn: a text changed, the same text typed again, no edit box opened, and text typed into
  // the blank padding cell.
  for (const Case& c : {Case{1, "Kidneys", "Kidneys", 1}, Case{0, "Liver", "Liver", 0}, Case{2, nullptr, "Spleen", 0},
                        Case{3, "Aorta", "Aorta", 1}}) {
    // With two columns the index splits into item and column: index 3 is item 1, cell 1.
    auto* cell = dynamic_cast<HCommentEditTextListCell*>(grid.list.GetItem(c.index / 2)->GetCell(c.index % 2));
    ASSERT_NE(cell, nullptr) << c.index;
    EXPECT_EQ(cell->GetRow(), c.index);
    if (c.typed) {
      cell->BeginEdit(0, 0, 100, 20, nullptr);
      ASSERT_NE(cell->GetEditor(), nullptr) << c.index;
      cell->GetEditor()->SetText(c.typed);
    }
    HChildMessage lost{0, WN_FOCUS_LOST, 0, 0, 0};
    // The message is reported as handled even when no edit box was open.
    EXPECT_TRUE(cell->OnChildMail(lost));
    EXPECT_EQ(cell->GetEditor(), nullptr);
    EXPECT_STREQ(cell->GetText(), c.shown) << c.index;
    ASSERT_NE(cell->GetRecord(), nullptr) << c.index;
    EXPECT_STREQ(cell->GetRecord()->text, c.shown) << c.index;
    EXPECT_EQ(cell->GetRecord()->changed, c.changed) << c.index;
  }
  // The result is the numeric difference, 10 - 2, and not just a sign. An empty text counts as 0,
  // hence 0 - 3 below.
  EXPECT_EQ(CompareAsNumbers("10", "2"), 8);
  EXPECT_EQ(CompareAsNumbers("", "3"), -3);
}

TEST_F(CommentData, ListCellsSortNumbersAsNumbersAndTextsWithoutCase) {
  HListItem item(0, nullptr);
  // Each call returns a temporary that lives until the end of the full expression, so the pointers
  // taken with get() are valid during the comparison.
  auto cell = [&](const char* text) {
    auto c = std::make_unique<HCommentListCell>(&item);
    c->SetText(text);
    return c;
  };
  // Compared as text, "10" would come before "2".
  EXPECT_TRUE(cell("2")->IsLess(cell("10").get()));
  EXPECT_FALSE(cell("10")->IsLess(cell("2").get()));
  // Compared by byte, the capital L would put "Lung" first.
  EXPECT_TRUE(cell("liver")->IsLess(cell("Lung").get()));
  // Neither of the two is less than the other, which a sort needs in order to treat them as equal.
  EXPECT_FALSE(cell("Liver")->IsLess(cell("liver").get()));
  EXPECT_FALSE(cell("liver")->IsLess(cell("Liver").get())) << "equal but for case";
  // When one text is the beginning of the other, the shorter comes first.
  EXPECT_EQ(CompareCommentTexts("Liv", "Liver"), -1);
  EXPECT_EQ(CompareCommentTexts("LIVER", "liver"), 0);
}

// Chinese texts sort by their pinyin (the reading listed last), not by their
// GBK codes: chang/zhang B3A4 after san C8FD; a Latin letter comes first.
bool FakeReadings(const char* text, std::vector<std::string>& out, int32_t) {
  // Cleared first, so readings from an earlier call can't pass for this text's.
  out.clear();
  // Only the first two bytes, one GBK character, are compared, so the readings are found whatever
  // text follows.
  if (std::strncmp(text, "\xB3\xA4", 2) == 0) out = {"chang", "zhang"};
  if (std::strncmp(text, "\xC8\xFD", 2) == 0) out = {"san"};
  return !out.empty();
}

TEST_F(CommentData, ChineseTextsSortByTheirPinyin) {
  // Declared before the font that points to it, so it is destroyed after the font.
  HGB18030Codec gbk;
  HFontDescriptor font;
  font.SetCodec(&gbk);
  SetPinyinReader(FakeReadings);
  // The first case settles which reading counts: "chang" would sort before "san" and give -1,
  // while "zhang" gives 1. In the second, both begin with the same character, and the longer text
  // comes later.
  struct Case {
    const char *a, *b;
    int32_t sign;
  } cases[] = {{"\xB3\xA4", "\xC8\xFD", 1},
               {"\xC8\xFD\xB3\xA4", "\xC8\xFD", 1},
               {"x", "\xB3\xA4", -1},
               {"\xB3\xA4Liver", "\xB3\xA4liver", 0},
               {"\xB0\xA1", "\xB0\xA2", -1}};  // no reading: by code
  for (const Case& c : cases) {
    const int32_t got = CompareCommentTexts(c.a, c.b, &font);
    // Reduces the result to -1, 0 or 1, since only the sign matters here.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.a << " / " << c.b;
  }
  // The reader is set for the whole process and not for this font, so it must be taken out again
  // or later tests would sort with the fake readings.
  SetPinyinReader(nullptr);
  EXPECT_LT(CompareCommentTexts("\xB3\xA4", "\xC8\xFD", &font), 0) << "without a dictionary, by code";
}

}  // namespace
