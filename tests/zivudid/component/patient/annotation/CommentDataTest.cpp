// The comment data layer and the library editing model over the real pools.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HCommentData.h"
#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentServices.h"

namespace {

class CommentData : public ::testing::Test {
 protected:
  void SetUp() override {
    Libs();
    SetCommentServices({nullptr, nullptr, &comm, nullptr});
  }
  void TearDown() override {
    SetCommentServices({});
    HCommentLibDefPool::DestroyInstance();
    HCommentDefPool::DestroyInstance();
  }
  static HCommentDefPool& Defs() { return HCommentDefPool::GetInstance(); }
  static HCommentLibDefPool& Libs() { return HCommentLibDefPool::GetInstance(); }
  static std::vector<std::string> Texts(HCommentDataModel& model) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < model.GetRowCount(); ++r) out.push_back(model.GetRowText(r) ? model.GetRowText(r) : "<null>");
    return out;
  }
  static std::vector<std::string> Texts(const HCommentLibDef& lib) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < lib.GetRawCount(); ++i) out.push_back(lib.GetRawAt(i)->GetText());
    return out;
  }
  // What the stores were told.
  struct Comm : HCommentCommInterface {
    void SaveCommonComments() override { saved.push_back(-1); }
    void SaveComments(int32_t examMode) override { saved.push_back(examMode); }
    std::vector<int32_t> saved;
  } comm;
  HCommentDataLayer layer;
};

TEST_F(CommentData, TypedTextsBecomeTheUsersCommentsOnceAndOnlyWithACompanion) {
  HCommentLibDef* companion = layer.GetUserLibrary(1020);
  ASSERT_NE(companion, nullptr);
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
  EXPECT_EQ(layer.AddCustomComment(1020, term->GetText()), term);
  EXPECT_EQ(companion->GetRawCount(), 1);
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
  ASSERT_TRUE(layer.SaveExamLibrary(7, "Mine", {term, typed, term}));
  HCommentLibDef* lib = Libs().FindById(7 + HCommentLibDefPool::kDefaultOffset);
  ASSERT_NE(lib, nullptr);
  EXPECT_EQ(lib->GetType(), 2);
  EXPECT_STREQ(lib->GetName(), "Mine");
  EXPECT_EQ(Texts(*lib), (std::vector<std::string>{term->GetText(), "Gall sludge"})) << "each once";
  EXPECT_EQ(layer.FirstExamLibrary(7, true), lib) << "filed under the exam mode";
  EXPECT_EQ(comm.saved, (std::vector<int32_t>{-1, 7}));
  // A standard library's name is taken: nothing changes.
  const char* standard = Libs().FindById(1020)->GetName();
  ASSERT_TRUE(standard && *standard);
  EXPECT_TRUE(layer.IsLibraryNameUsed(standard, lib));
  EXPECT_FALSE(layer.SaveExamLibrary(7, standard, {term}));
  EXPECT_EQ(Texts(*lib), (std::vector<std::string>{term->GetText(), "Gall sludge"}));
  EXPECT_STREQ(lib->GetName(), "Mine");
  EXPECT_EQ(layer.FindLibraryByName("Mine", nullptr, true), lib);
  EXPECT_EQ(layer.FindLibraryByName("Mine", nullptr), nullptr) << "exam libraries skipped";

  const int32_t id = typed->GetId();
  layer.RemoveCustomComment(1020, id);
  EXPECT_FALSE(lib->ContainsId(id));
  EXPECT_FALSE(layer.GetUserLibrary(1020)->ContainsId(id));
  EXPECT_EQ(Defs().FindById(id), nullptr) << "its last reference gone";
  EXPECT_EQ(HCommentDataLayer::GetLibraryCategory(1021), 3);
  EXPECT_EQ(HCommentDataLayer::GetLibraryCategory(5000), 0);
}

TEST_F(CommentData, TheModelsRowsTrimCompactAndStoreWithoutEmptyRows) {
  HCommentDataModel model;
  model.LoadLibrary(nullptr);
  EXPECT_EQ(model.GetRowCount(), 0);
  EXPECT_EQ(model.GetRowText(0), nullptr);

  HCommentDef* liver = Defs().FindByText("Liver");
  ASSERT_NE(liver, nullptr);
  HCommentDef* oneBlank = Defs().GetOrCreateCustom(30000, " ");
  HCommentLibDef source(0, nullptr);
  source.Append(liver);
  source.Append(oneBlank);
  model.LoadLibrary(&source);
  model.AppendBlankRows(2);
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
  EXPECT_FALSE(model.IsModified());
  HCommentDef* kidney = Defs().FindByText("Kidney");
  ASSERT_NE(kidney, nullptr);
  model.SetRowDef(kidney, 1);
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver", "Kidney"}));
  model.SwapRows(0, 1);
  model.AppendBlankRows(1);
  HCommentLibDef target(0, nullptr);
  target.Append(oneBlank);
  model.StoreInto(&target, "ignored");
  EXPECT_EQ(Texts(target), (std::vector<std::string>{"Kidney", "Liver"})) << "no empty row stored";
  model.RemoveRowByText("Kidney");
  EXPECT_TRUE(model.IsModified());
  EXPECT_EQ(Texts(model), (std::vector<std::string>{"Liver"}));
}

// The pools rebuilt under a working copy: it is made again from its ids, so
// that no row points at a definition that is gone.
TEST_F(CommentData, TheModelMakesItsCopyAgainAfterThePoolsAreRebuilt) {
  HCommentDataModel model;
  model.LoadLibrary(Libs().FindById(1020));
  const std::vector<std::string> before = Texts(model);
  ASSERT_GT(before.size(), 2u);
  model.AddCustomText(1020, "Typed before");
  HCommentLibDefPool::DestroyInstance();
  HCommentDefPool::DestroyInstance();
  Libs();
  EXPECT_EQ(Texts(model), before);
  EXPECT_EQ(model.GetRowOfDef(Defs().FindByText(before[1].c_str())), 1);
}

}  // namespace
