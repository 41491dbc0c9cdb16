/*
 * Checks the comment library code from the bottom up: the pool of definitions, the pool of
 * libraries listing them, the prefix iterators that walk a library, and the menu and board that
 * offer libraries to an exam mode. Both pools are singletons, so the fixture makes them before a
 * test body and destroys them afterwards; user texts, assignments and hidden flags do not leak
 * into the next test. Tests that need particular probe exam modes fill a local ProbeModes and hand
 * its address to the library pool. Libraries hold pointers to pooled definitions, so the
 * definitions must outlive them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "src/kernel/HMail.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentMenu.h"
#include "zivudid/framework/arch/HInputResManager.h"

namespace {

class CommentLibrary : public ::testing::Test {
 protected:
  // The library pool marks the built-in terms its libraries offer as shown.
  void SetUp() override { Libs(); }
  void TearDown() override {
    // A ProbeModes set by a test is a local of its body and is already gone here, so the pointer
    // is cleared before anything else. The libraries then go before the definitions they point to.
    HCommentLibDefPool::SetExamModeSource(nullptr);
    HCommentLibDefPool::DestroyInstance();
    HCommentDefPool::DestroyInstance();
  }
  // Fetches the instance anew on each call. After a DestroyInstance the next call reaches the new
  // pool, where a saved reference would dangle.
  static HCommentDefPool& Defs() { return HCommentDefPool::GetInstance(); }
  static HCommentLibDefPool& Libs() { return HCommentLibDefPool::GetInstance(); }
  // Steps first and reads afterwards, because a new iterator stands before its first match. A
  // failed step gives "-". The fixed number of steps also bounds a cycling iterator, which has no
  // end of its own.
  static std::vector<std::string> Texts(HCommentTextIterator& it, int32_t steps) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < steps; ++i) out.push_back(it.Next() && it.GetCurrent() ? it.GetCurrent()->GetText() : "-");
    return out;
  }
  // Lists visible rows only; hidden items count in GetRawCount but have no row number.
  static std::vector<int32_t> Ids(const HCommentLibDef& lib) {
    std::vector<int32_t> out;
    for (int32_t r = 0; r < lib.GetRowCount(); ++r) out.push_back(lib.GetRow(r)->GetId());
    return out;
  }
};

// Stands in for the probe. Exam mode 4 belongs to category 1 and every other mode to category 0,
// so a test can tell the two categories' built-in libraries apart.
struct ProbeModes : HCommentLibDefPool::ExamModeSource {
  std::vector<int32_t> modes;
  int32_t GetExamCategory(int32_t examMode) const override { return examMode == 4 ? 1 : 0; }
  std::vector<int32_t> GetProbeExamModes() const override { return modes; }
};

TEST_F(CommentLibrary, AFreshDefinitionPoolHoldsTheBlankThenTheBuiltInTermsInIdOrder) {
  // The blank plus 480 built-in terms.
  ASSERT_EQ(Defs().GetCount(), 481);
  const HCommentDef* blank = Defs().GetAt(0);
  EXPECT_EQ(blank->GetId(), HCommentDefPool::kBlankId);
  EXPECT_STREQ(blank->GetText(), "");
  EXPECT_TRUE(blank->IsCustom());
  EXPECT_EQ(Defs().FindById(20111), blank);
  // Starts at 2 because the blank at index 0 has id 20111, above all built-in ids, and would break
  // the rising order.
  for (int32_t i = 2; i < Defs().GetCount(); ++i) EXPECT_LT(Defs().GetAt(i - 1)->GetId(), Defs().GetAt(i)->GetId());
  EXPECT_EQ(Defs().GetAt(1)->GetId(), 310);
  EXPECT_EQ(Defs().GetAt(480)->GetId(), 819);
  // Ids 310 to 819 span 510 numbers for 480 terms, so the range has 30 gaps; these are six of
  // them. An id inside the range is therefore no proof that a term exists.
  for (int32_t absent : {406, 542, 592, 603, 815, 816}) EXPECT_EQ(Defs().FindById(absent), nullptr) << absent;
}

TEST_F(CommentLibrary, DefinitionLookUps) {
  struct Case {
    const char* what;
    int32_t got, want;
  };
  // A text that is not found gives id 0. In the id case 65846 is 65536 + 310, so cutting to 16
  // bits leaves 310; a large number is thus not necessarily a miss, as 65847 would find term 311.
  // The first free user id is 20112 because the blank already holds 20111.
  const Case cases[] = {
      {"first of a text held twice", Defs().GetIdOfText("Stomach"), 342},
      {"trailing blank is part of the text", Defs().GetIdOfText("Uterus "), 389},
      {"without its blank", Defs().GetIdOfText("Uterus"), 0},
      {"null text", Defs().GetIdOfText(nullptr), 0},
      {"no such text", Defs().GetIdOfText("Paw"), 0},
      {"only the low 16 bits count", Defs().FindById(65846)->GetId(), 310},
      {"first free user id", Defs().NextFreeId(HCommentDefPool::kCustomFloor), 20112},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  const HCommentDef* lobe = Defs().FindById(312);
  EXPECT_STREQ(lobe->GetEnglishText(), "Lt Lobe");
  EXPECT_STREQ(lobe->GetEnglishFullText(), "Left Lobe of Liver");
  // Room for four characters and the terminator, so "Left Lobe of Liver" is cut to "Left".
  char small[5];
  lobe->CopyFullText(small, sizeof small);
  EXPECT_STREQ(small, "Left");
}

TEST_F(CommentLibrary, UserTextsAreAddedOnceAndGoWithTheirLastReference) {
  const int32_t id = Defs().NextFreeId(HCommentDefPool::kCustomFloor);
  HCommentDef* mine = Defs().GetOrCreateCustom(id, "Left paw");
  // A known id returns the existing definition and the new text is ignored.
  EXPECT_EQ(Defs().GetOrCreateCustom(id, "other"), mine);
  EXPECT_STREQ(mine->GetText(), "Left paw");
  // Passing get() leaves ownership with dup. The pool refuses the definition because the id is
  // taken, and dup frees it at the end of the test.
  auto dup = std::make_unique<HCommentDefCustom>(id, "clash");
  EXPECT_FALSE(Defs().AddIfAbsent(dup.get())) << "the caller keeps a clashing definition";
  HCommentLibDef* a = Libs().FindById(2030);
  HCommentLibDef* b = Libs().FindById(2031);
  a->AddCustomRef(mine);
  b->AddCustomRef(mine);
  a->AddCustomRef(Defs().FindById(311));  // a built-in term is no user reference
  EXPECT_EQ(a->GetRawCount(), 1);
  a->RemoveCustomRef(id);
  EXPECT_EQ(Defs().FindById(id), mine) << "still held by the second library";
  // This drops the last reference and the pool deletes the definition, so mine dangles from here
  // on and only the id may be used.
  b->RemoveCustomRef(id);
  EXPECT_EQ(Defs().FindById(id), nullptr);
  EXPECT_EQ(b->GetRawCount(), 0);
}

TEST_F(CommentLibrary, AFreshLibraryPoolHoldsTheBuiltInLibrariesEachWithItsUserLibrary) {
  // Each user library follows its built-in one, with an id 1010 higher: 1020 and 2030, 1029 and
  // 2039. Ids 1020 to 1030 without 1028 make ten pairs, hence 20 libraries.
  const int32_t order[] = {1020, 2030, 1021, 2031, 1022, 2032, 1023, 2033, 1024, 2034,
                           1025, 2035, 1026, 2036, 1027, 2037, 1029, 2039, 1030, 2040};
  ASSERT_EQ(Libs().GetCount(), 20);
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(Libs().GetAt(i)->GetId(), order[i]);
  EXPECT_EQ(Libs().FindById(1028), nullptr);
  EXPECT_EQ(Libs().FindById(2033)->GetType(), 1);
  EXPECT_STREQ(Libs().FindById(2033)->GetName(), "User-defined");
  struct Case {
    int32_t id;
    const char* name;
    int32_t rows, first, last;
  };
  // First and last are the ids of the end rows, not the lowest and highest: rows keep library
  // order, so PED starts with 349 and ends with 348.
  const Case cases[] = {{1020, "Abdomen", 89, 311, 525},  {1021, "Cardiac", 80, 362, 533},
                        {1027, "PED", 35, 349, 348},      {1029, "Nerve Blocks", 52, 609, 632},
                        {1030, "EM", 126, 311, 697}};
  for (const Case& c : cases) {
    const HCommentLibDef* lib = Libs().FindById(c.id);
    // Must stop the test on failure, since the next lines dereference lib.
    ASSERT_NE(lib, nullptr) << c.id;
    EXPECT_STREQ(lib->GetName(), c.name);
    EXPECT_EQ(lib->GetRowCount(), c.rows) << c.id;
    EXPECT_EQ(lib->GetRow(0)->GetId(), c.first) << c.id;
    EXPECT_EQ(lib->GetRow(c.rows - 1)->GetId(), c.last) << c.id;
  }
}

TEST_F(CommentLibrary, MenuAndTouchPadLibrariesAreMadeOnlyInsideTheirRanges) {
  // An id outside the range gives null and makes no library, so callers have to check the result.
  EXPECT_EQ(Libs().GetOrCreateDefault(5, nullptr), nullptr);
  EXPECT_EQ(Libs().GetOrCreateDefault(1010, nullptr), nullptr);
  HCommentLibDef* general = Libs().GetOrCreateDefault(25, nullptr);
  ASSERT_NE(general, nullptr);
  EXPECT_EQ(general->GetType(), 2);
  EXPECT_STREQ(general->GetName(), "General");
  general->SetName(std::string(200, 'n').c_str());
  EXPECT_EQ(std::strlen(general->GetName()), 127u) << "a long display name is cut";
  // A second request for the same id returns the library already made, whatever name comes with
  // it.
  EXPECT_EQ(Libs().GetOrCreateDefault(25, "again"), general);
  EXPECT_EQ(Libs().GetOrCreateTouchpad(3039, "Pad"), nullptr);
  HCommentLibDef* pad = Libs().GetOrCreateTouchpad(3045, "Pad");
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetType(), 3);
  EXPECT_STREQ(pad->GetName(), "Pad");
}

TEST_F(CommentLibrary, RowOperationsWorkOnVisibleRowsAndLeaveHiddenItemsInPlace) {
  // A local library outside the pool; it lists pooled definitions but does not register itself
  // under id 30.
  HCommentLibDef lib(30, nullptr);
  HCommentDef* liver = Defs().FindById(311);
  HCommentDef* spleen = Defs().FindById(331);
  HCommentDef* gb = Defs().FindById(327);
  HCommentDef* blank = Defs().FindById(HCommentDefPool::kBlankId);
  for (HCommentDef* d : {liver, spleen, gb, blank}) lib.Append(d);
  // The flag sits on the shared definition, so the spleen disappears from the rows of every
  // library that lists it. Here the raw items are 311, 331 (hidden), 327, 20111, which makes 327
  // row 1 at raw index 2.
  spleen->SetAvailable(false);
  EXPECT_EQ(lib.GetRawCount(), 4);
  EXPECT_EQ(Ids(lib), (std::vector<int32_t>{311, 327, 20111}));
  EXPECT_EQ(lib.GetRawIndexOfRow(1), 2);
  EXPECT_EQ(lib.GetRowOfDef(spleen), -1);
  EXPECT_EQ(lib.GetRow(3), nullptr);
  EXPECT_EQ(lib.GetRow(-1), nullptr);

  HCommentLibDef copy(31, nullptr);
  copy.AppendFrom(lib);
  EXPECT_EQ(copy.GetRawCount(), 4) << "hidden items are copied too";

  HCommentDef* aorta = Defs().FindById(324);
  lib.InsertAt(aorta, 2);  // the last row: nothing
  lib.InsertAt(aorta, 7);
  EXPECT_EQ(lib.GetRawCount(), 4);
  // Inserting at row r puts the item directly before the visible row r + 1. The raw order becomes
  // 311, 331 (hidden), 324, 327, 20111.
  lib.InsertAt(aorta, 0);  // before row 1, behind the hidden item
  EXPECT_EQ(Ids(lib), (std::vector<int32_t>{311, 324, 327, 20111}));
  // Row -1 appends at the end, unlike the index of the last row, which does nothing.
  lib.InsertAt(aorta, -1);
  EXPECT_EQ(Ids(lib).back(), 324);

  // Rows 0 and 2 are 311 and 327. They trade places around the hidden item, which keeps raw index
  // 1.
  lib.SwapRows(0, 2);
  EXPECT_EQ(Ids(lib), (std::vector<int32_t>{327, 324, 311, 20111, 324}));
  lib.SwapRows(0, 9);
  lib.SetRowId(0, 999999);  // no such definition: nothing
  // The row takes a hidden definition and so vanishes from the visible rows; only the raw index
  // still reaches it.
  lib.SetRowId(0, 331);
  EXPECT_EQ(lib.GetRawAt(0), spleen);
  lib.Remove(324);  // the later of two
  EXPECT_EQ(lib.GetRawAt(lib.GetRawCount() - 1)->GetId(), 20111);
  EXPECT_TRUE(lib.ContainsId(324));
  lib.RemoveAt(99, false);
  lib.RemoveAt(-1, true);
  EXPECT_EQ(lib.GetRawCount(), 5);
  // Raw items are now 331, 331, 324, 311, 20111. The three visible ones go and the two hidden
  // entries for 331 remain.
  lib.RemoveAllRows();
  EXPECT_EQ(lib.GetRowCount(), 0);
  EXPECT_EQ(lib.GetRawCount(), 2) << "the hidden items stay";
}

TEST_F(CommentLibrary, TouchPadLibrariesRemoveAndReplaceEveryCopy) {
  HCommentDef* liver = Defs().FindById(311);
  HCommentLibDef* pad = Libs().GetOrCreateTouchpad(3040, "Pad");
  HCommentLibDef* general = Libs().GetOrCreateDefault(10, nullptr);
  // Both libraries start as 311, 324, 311, so the different results below come from the library
  // type alone.
  for (HCommentLibDef* lib : {pad, general}) {
    lib->Append(liver);
    lib->Append(Defs().FindById(324));
    lib->Append(liver);
  }
  // Outside the touch pad one call removes one copy, the last, leaving 311, 324.
  general->Remove(311);
  EXPECT_EQ(Ids(*general), (std::vector<int32_t>{311, 324}));
  general->Replace(324, 331);
  EXPECT_EQ(Ids(*general), (std::vector<int32_t>{311, 324})) << "only the touch pad replaces";
  // The pad goes from 311, 324, 311 to 311, 331, 311. The unknown id then changes nothing, and
  // Remove takes both copies of 311.
  pad->Replace(324, 331);
  pad->Replace(331, 123456);  // no such definition
  pad->Remove(311);
  EXPECT_EQ(Ids(*pad), (std::vector<int32_t>{331}));
  // The caller owns the clone. It keeps id and rows but not the type or name key, and sharing id
  // 10 does not put it in the pool.
  std::unique_ptr<HCommentLibDef> copy = general->Clone();
  EXPECT_EQ(copy->GetType(), 0);
  EXPECT_EQ(copy->GetNameKey(), nullptr);
  EXPECT_EQ(copy->GetId(), 10);
  EXPECT_EQ(Ids(*copy), Ids(*general));
}

TEST_F(CommentLibrary, ExamAssignmentsMoveALibraryAndTheListsGrowPastTheirFirstSize) {
  // Assign works on the id alone: library 10 has not been made yet. Success returns the exam mode
  // given.
  EXPECT_EQ(Libs().Assign(10, 0), 0);
  EXPECT_EQ(Libs().Assign(11, 1), 1);
  EXPECT_EQ(Libs().Assign(10, 5), 5) << "an assigned library moves";
  std::vector<int32_t> others;
  Libs().ListOtherExamModes(10, 0, others);
  EXPECT_EQ(others, std::vector<int32_t>{5});
  // Libraries 10 and 11 already use two entries, and moving 10 took no further one, so the count
  // starts at 2 and fills the table exactly.
  for (int32_t i = 2; i < HCommentLibDefPool::kEntries; ++i) EXPECT_GE(Libs().Assign(100 + i, 0), 0);
  EXPECT_EQ(Libs().Assign(99, 0), -1) << "the 201st library";
  // More libraries for one exam mode than the pool first held.
  for (int32_t i = 0; i < 40; ++i) {
    HCommentLibDef* l = Libs().GetOrCreateDefault(200 + i, nullptr);
    l->Append(Defs().FindById(311));
  }
  // Also empties the full assignment table; otherwise the 40 assignments below would find no room.
  HCommentLibDefPool::DestroyInstance();
  for (int32_t i = 0; i < 40; ++i) {
    Libs().GetOrCreateDefault(200 + i, nullptr)->Append(Defs().FindById(311));
    Libs().Assign(200 + i, 3);
  }
  HCommentLibDefPool::ExamLibIterator it(3, true);
  // The 40 assigned libraries take places 0 to 39 and 1020 follows at 40. The ten remaining places
  // match the ten built-in libraries, without their user libraries.
  EXPECT_EQ(it.GetCount(), 50);
  EXPECT_EQ(it.GetAt(0)->GetId(), 200);
  EXPECT_EQ(it.GetAt(40)->GetId(), 1020);
  EXPECT_EQ(it.GetFirstDefaultOrStandard()->GetId(), 200);
  // Ownership passes to the caller, so the library stays alive in taken after leaving the pool.
  std::unique_ptr<HCommentLibDef> taken = Libs().RemoveLibrary(Libs().FindById(200));
  ASSERT_NE(taken, nullptr);
  HCommentLibDefPool::ExamLibIterator after(3, true);
  EXPECT_EQ(after.GetCount(), 49) << "its assignment went with it";
}

TEST_F(CommentLibrary, MenuListsTheExamsOwnLibraryThenOnePerOtherProbeExamModeWithoutTwinNames) {
  ProbeModes probe;
  probe.modes = {0, 1, 2, 4};
  HCommentLibDefPool::SetExamModeSource(&probe);
  {
    // Nothing is assigned to exam mode 0 yet, so its category 0 supplies library 1020.
    HCommentLibDefPool::ProbeLibIteratorForMenu menu(0, true);
    ASSERT_GE(menu.GetCount(), 1);
    EXPECT_EQ(menu.GetAt(0)->GetId(), 1020) << "an empty own library gives way to the category's";
  }
  // Made without a name, it shows "General" as well. Libraries 11 and 12 are therefore dropped as
  // twins of this first entry, and only Cardiac is added.
  HCommentLibDef* own = Libs().GetOrCreateDefault(10, nullptr);
  own->Append(Defs().FindById(311));
  Libs().Assign(10, 0);
  for (int32_t e : {1, 2}) {
    HCommentLibDef* l = Libs().GetOrCreateDefault(e + 10, nullptr);  // both show "General"
    l->Append(Defs().FindById(324));
    Libs().Assign(e + 10, e);
  }
  Libs().Assign(1021, 4);
  HCommentLibDefPool::ProbeLibIteratorForMenu menu(0, true);
  ASSERT_EQ(menu.GetCount(), 2);
  EXPECT_EQ(menu.GetAt(0), own);
  EXPECT_EQ(menu.GetAt(1)->GetId(), 1021) << "the other General libraries share the shown name";
  EXPECT_EQ(menu.GetFirstOfKind(), own);
  // The category decides here, not the assignment: 1021 was assigned to mode 4, yet the answer is
  // category 1's built-in library.
  EXPECT_EQ(Libs().GetLibraryForExamMode(4)->GetId(), 1023) << "exam mode 4 is of category 1";
  // No touch pad library has been made, so the built-in library of category 0 is returned.
  EXPECT_EQ(Libs().GetTouchpadLibraryForExamMode(0)->GetId(), 1020);
}

// The board's Library key walks the exam's menu libraries round, either
// way, and tells the index shown; asking changes nothing.
TEST_F(CommentLibrary, TheBoardsLibraryKeyWalksTheExamsMenuLibrariesRound) {
  ProbeModes probe;
  probe.modes = {0, 4};
  HCommentLibDefPool::SetExamModeSource(&probe);
  HCommentLibDef* own = Libs().GetOrCreateDefault(10, nullptr);
  own->Append(Defs().FindById(311));
  Libs().Assign(10, 0);
  Libs().Assign(1021, 4);
  HCommentLibDefPool::ProbeLibIteratorForMenu menu(0, true);
  ASSERT_EQ(menu.GetCount(), 2);
  // Declared before the board, so both exist for its whole life.
  HMultiEncResManager knobs(nullptr, 11);
  HModeResManager modes(nullptr);
  HCommentBoard board(nullptr, 2900, 0, 60, 816, 480, nullptr, 11);
  HMessage text(nullptr, 0, COMMENT_MAIL_TEXT_KEY, 0, 0);
  // Has to come before the steps: after this mail the board's current library is the exam's own,
  // at index 0, from which they count.
  board.OnMail(text);
  ASSERT_EQ(board.GetCurrentLibrary(), own);
  struct Step {
    uint16_t param;
    int32_t index;
  };
  // With two libraries a step either way lands on the other, so 2 and 3 each flip the index,
  // wrapping at the ends. Parameter 9 moves nothing and only reports index 1.
  for (const Step& st : {Step{2, 1}, Step{2, 0}, Step{3, 1}, Step{9, 1}, Step{3, 0}}) {
    // A new message for each step, so result cannot carry over from the previous one.
    HMessage m(nullptr, 0, COMMENT_MAIL_LIBRARY_STEP, st.param, 0);
    board.OnMail(m);
    EXPECT_EQ(m.result, st.index) << st.param;
    EXPECT_EQ(board.GetCurrentLibrary(), menu.GetAt(st.index)) << st.param;
  }
}

TEST_F(CommentLibrary, SortingIteratorWalksMatchingRowsInLibraryOrder) {
  const HCommentLibDef* abdomen = Libs().FindById(1020);
  // The length of first is also the number of steps taken. A closing "-" shows that no further row
  // matches; the list without it checks only the beginning.
  struct Case {
    const char* prefix;
    bool caseSensitive;
    std::vector<std::string> first;
  };
  const Case cases[] = {
      {"li", false, {"Liver", "Lig.teres", "Lig.venosum", "-"}},
      {"li", true, {"-"}},
      {"Lt ", true, {"Lt Lobe", "Lt Hepatic V", "Lt Kidney", "-"}},
      {nullptr, false, {"Liver", "Lt Lobe", "Rt Lobe"}},
  };
  for (const Case& c : cases) {
    HSortingIterator it(abdomen, c.prefix, c.caseSensitive);
    EXPECT_EQ(Texts(it, static_cast<int32_t>(c.first.size())), c.first) << (c.prefix ? c.prefix : "(none)");
  }
  HSortingIterator three(abdomen, "li", false);
  // Three matches and one step past the end. Prev from there returns to the last match rather than
  // skipping it.
  Texts(three, 4);
  EXPECT_EQ(three.GetCurrent(), nullptr) << "at the end";
  ASSERT_TRUE(three.Prev());
  EXPECT_STREQ(three.GetCurrent()->GetText(), "Lig.venosum");
  // The wrapped iterator is made with new and passed with true, which hands it over to the cycle.
  HCycleTextIterator cycle(new HSortingIterator(abdomen, "li", false), true);
  EXPECT_EQ(Texts(cycle, 4), (std::vector<std::string>{"Liver", "Lig.teres", "Lig.venosum", "Liver"}));
  cycle.Reset();
  ASSERT_TRUE(cycle.Prev());
  EXPECT_STREQ(cycle.GetCurrent()->GetText(), "Lig.venosum") << "before the first comes the last";
}

TEST_F(CommentLibrary, EmptyWalksAndEnglishWalks) {
  HCommentLibDef empty(40, nullptr);
  HSortingIterator none(&empty, nullptr, false);
  // Here the wrapped iterator is a local, hence false. Cycling over nothing must report failure
  // instead of wrapping round forever.
  HCycleTextIterator cycle(&none, false);
  for (HCommentTextIterator* it : std::initializer_list<HCommentTextIterator*>{&none, &cycle}) {
    EXPECT_FALSE(it->Next());
    EXPECT_EQ(it->GetCurrent(), nullptr);
    EXPECT_FALSE(it->Prev());
    EXPECT_EQ(it->GetCurrent(), nullptr);
  }
  HCommentLibDef mixed(41, nullptr);
  // Begins with "Li" and would match the prefix, so its absence below comes from being a user
  // text.
  mixed.Append(Defs().GetOrCreateCustom(Defs().NextFreeId(HCommentDefPool::kCustomFloor), "Liver, mine"));
  mixed.Append(Defs().FindById(311));
  mixed.Append(Defs().FindById(315));
  HEnglishCommentIterator english(&mixed, "LI", false);
  EXPECT_EQ(Texts(english, 3), (std::vector<std::string>{"Liver", "Lig.teres", "-"})) << "never a user text";
  EXPECT_STREQ(english.GetCurrentEnglishText(), "Lig.teres") << "past the end: the last";
  EXPECT_EQ(MatchPrefix(nullptr, "a", 1, true), -1);
  // Only the given length is compared: "ab" equals "ab". With length 3 the last letters differ
  // even when case is ignored.
  EXPECT_EQ(MatchPrefix("abc", "abd", 2, true), 0);
  EXPECT_EQ(MatchPrefix("abc", "ABD", 3, false), -1);
  EXPECT_EQ(CompareDefsByText(Defs().FindById(311), Defs().FindById(324)) != 0, true);
}

TEST_F(CommentLibrary, OnlyOfferedCategoriesShowTheirTermsAndTheBlankRowAlwaysShows) {
  HCommentLibDef* general = Libs().GetOrCreateDefault(12, nullptr);
  general->Append(Defs().FindById(311));
  general->Append(Defs().FindById(HCommentDefPool::kBlankId));
  // Replaces the whole set of offered categories. A term stays visible as long as one offered
  // category holds it, which is why Abdomen loses some rows but not all.
  Libs().SetAvailableCategories({1});  // OB only
  const HCommentLibDef* abdomen = Libs().FindById(1020);
  EXPECT_EQ(Libs().FindById(1023)->GetRowCount(), 97);
  EXPECT_LT(abdomen->GetRowCount(), 89);
  EXPECT_GE(abdomen->GetRowOfDef(Defs().FindById(311)), 0) << "OB holds Liver too";
  EXPECT_EQ(abdomen->GetRowOfDef(Defs().FindById(312)), -1) << "only Abdomen holds Lt Lobe";
  EXPECT_EQ(abdomen->GetRawCount(), 89);
  // Liver shows through OB and the blank shows regardless of category.
  EXPECT_EQ(general->GetRowCount(), 2);
  Libs().SetAvailableCategories({0, 1});
  EXPECT_EQ(abdomen->GetRowCount(), 89);
}

}  // namespace

namespace {

class CommentMenuSpec : public CommentLibrary {
 protected:
  // Gives the title text, then one mark per child: "+" for an entry that picks a library, "?" for
  // anything else. A missing title has its own text, so it differs from an empty one.
  static std::vector<std::string> TitleEntries(const HCascadingMenuSpec& spec) {
    std::vector<std::string> out;
    const auto* title = dynamic_cast<const HMenuSelectableTitleSpec*>(spec.GetHeaderSpec());
    if (!title) return {"(no title)"};
    out.push_back(title->GetTitle() ? title->GetTitle() : "");
    for (int32_t i = 0; i < title->GetChildCount(); ++i) {
      const auto* e = dynamic_cast<const HMenuShareFuncItemSpec*>(title->GetChild(i));
      out.push_back(e && e->GetFunctionId() == COMMENT_FUNC_PICK_LIBRARY ? "+" : "?");
    }
    return out;
  }
  // Children that are not comment rows are skipped; a comment row with another function shows as
  // -1 instead of passing unnoticed.
  static std::vector<int32_t> Rows(const HCascadingMenuSpec& spec) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < spec.GetChildCount(); ++i)
      if (const auto* row = dynamic_cast<const HCommentMenuItemSpec*>(spec.GetChild(i)))
        out.push_back(row->GetFunctionId() == COMMENT_FUNC_INSERT_TEXT ? row->GetDef()->GetId() : -1);
    return out;
  }
  // As a fixture member it is built before SetUp and destroyed after TearDown, so it outlives both
  // pools.
  HCommentMenu menu{nullptr};
};

TEST_F(CommentMenuSpec, ALibrarysMenuHasTwoColumnsItsTextsAndTheOtherLibrariesInItsTitle) {
  ProbeModes probe;
  probe.modes = {0, 4, 7};
  HCommentLibDefPool::SetExamModeSource(&probe);
  HCommentLibDef* own = Libs().GetOrCreateDefault(10, "Paws");
  own->Append(Defs().FindById(311));
  own->Append(Defs().FindById(331));
  Libs().Assign(10, 0);
  Libs().Assign(1021, 4);
  Libs().GetOrCreateDefault(17, nullptr);  // exam mode 7's own library is empty
  Libs().Assign(17, 7);
  std::unique_ptr<HCascadingMenuSpec> spec = menu.BuildCommentMenu(false, 0, own);
  ASSERT_NE(spec, nullptr);
  EXPECT_EQ(spec->GetColumns(), 2);
  EXPECT_EQ(Rows(*spec), (std::vector<int32_t>{311, 331}));
  EXPECT_EQ(TitleEntries(*spec), (std::vector<std::string>{"Paws", "+"})) << "Cardiac; never itself or an empty one";
  // A built-in library brings its user library's texts behind its own.
  HCommentDef* mine = Defs().GetOrCreateCustom(Defs().NextFreeId(HCommentDefPool::kCustomFloor), "Dewclaw");
  // Library 2031 is the user library paired with Cardiac, 1021. Its one text follows Cardiac's 80
  // rows, giving 81 with the user text last.
  Libs().FindById(2031)->AddCustomRef(mine);
  std::unique_ptr<HCascadingMenuSpec> cardiac = menu.BuildCommentLibraryMenu(Libs().FindById(1021), false, 0);
  const std::vector<int32_t> rows = Rows(*cardiac);
  ASSERT_EQ(rows.size(), 81u);
  EXPECT_EQ(rows.front(), 362);
  EXPECT_EQ(rows.back(), mine->GetId());
  // The single entry is now Paws, since Cardiac is the library being shown.
  EXPECT_EQ(TitleEntries(*cardiac), (std::vector<std::string>{"Cardiac", "+"}));
}

TEST_F(CommentMenuSpec, ALibraryOutsideTheExamsListGivesATitleAlone) {
  // Holds a term but is assigned to no exam mode, so the menu has its title and no rows. Abdomen
  // is not assigned either, but category 0 brings it into the list with all 89 rows.
  HCommentLibDef* elsewhere = Libs().GetOrCreateDefault(40, "Elsewhere");
  elsewhere->Append(Defs().FindById(311));
  std::unique_ptr<HCascadingMenuSpec> spec = menu.BuildCommentMenu(false, 0, elsewhere);
  EXPECT_EQ(Rows(*spec), std::vector<int32_t>{});
  EXPECT_EQ(TitleEntries(*spec), std::vector<std::string>{"Elsewhere"});
  std::unique_ptr<HCascadingMenuSpec> abdomen = menu.BuildCommentMenu(false, 0, Libs().FindById(1020));
  EXPECT_EQ(Rows(*abdomen).size(), 89u);
}

TEST_F(CommentMenuSpec, ARowShowsTheFullTextUnlessItIsTooWideThenTheShortOne) {
  struct Case {
    int32_t id;
    bool english;
    const char* text;
  };
  // Without a font nothing is too wide.
  const Case cases[] = {{312, false, "Left Lobe of Liver"}, {312, true, "Left Lobe of Liver"}, {311, true, "Liver"}};
  for (const Case& c : cases)
    EXPECT_EQ(HCommentMenuItemSpec::RowText(Defs().FindById(c.id), c.english, nullptr), c.text) << c.id;
  HCommentDef* mine = Defs().GetOrCreateCustom(Defs().NextFreeId(HCommentDefPool::kCustomFloor), "Dewclaw");
  // A user text reads the same when English is asked for, and a null definition gives an empty
  // text.
  EXPECT_EQ(HCommentMenuItemSpec::RowText(mine, true, nullptr), "Dewclaw");
  EXPECT_EQ(HCommentMenuItemSpec::RowText(nullptr, true, nullptr), "");
}

}  // namespace
