// The registration dialog's application pages as it makes them, and the
// accession number's input check.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientVerifiers.h"

namespace {

TEST(ExamPages, EachPageHasItsIdAndExamTypeAndStartsUnboundAndReadOnly) {
  const struct {
    std::unique_ptr<HExamInfoPageBase> page;
    int32_t id, type;
    const char* name;
  } pages[] = {
      {std::make_unique<HExamInfoPageABD>(), 32991, EXAM_TYPE_ABD, "HExamInfoPageABD"},
      {std::make_unique<HExamInfoPageOB>(), 33010, EXAM_TYPE_OB, "HExamInfoPageOB"},
      {std::make_unique<HExamInfoPageGYN>(), 33043, EXAM_TYPE_GYN, "HExamInfoPageGYN"},
      {std::make_unique<HExamInfoPageCARD>(), 33065, EXAM_TYPE_CARD, "HExamInfoPageCARD"},
      {std::make_unique<HExamInfoPageVAS>(), 33093, EXAM_TYPE_VAS, "HExamInfoPageVAS"},
      {std::make_unique<HExamInfoPageURO>(), 33115, EXAM_TYPE_URO, "HExamInfoPageURO"},
      {std::make_unique<HExamInfoPageSMP>(), 33132, EXAM_TYPE_SMP, "HExamInfoPageSMP"},
      {std::make_unique<HExamInfoPagePED>(), 33144, EXAM_TYPE_PED, "HExamInfoPagePED"},
  };
  for (const auto& p : pages) {
    EXPECT_EQ(p.page->GetObjectId(), p.id) << p.name;
    EXPECT_EQ(p.page->GetExamType(), p.type) << p.name;
    EXPECT_STREQ(p.page->GetClassName(), p.name);
    EXPECT_EQ(p.page->GetParent(), nullptr) << p.name;
    EXPECT_EQ(p.page->GetForm(), nullptr) << p.name;
    EXPECT_FALSE(p.page->IsEditable()) << p.name;
    EXPECT_TRUE(p.page->Validate()) << p.name;
  }
  HExamInfoPageCARD card;
  EXPECT_EQ(card.GetHeightControl(), nullptr);
}

TEST(AccessionNumber, ControlBytesAndBackslashAreRefusedEverythingElsePasses) {
  HAccessionNumberVerifier v;
  for (int c = 1; c < 256; ++c) {
    const bool refused = (c >= 14 && c <= 23) || c == '\\';
    EXPECT_EQ(v.IsValidChar(static_cast<char>(c)), !refused) << c;
  }
  const struct {
    const char* text;
    bool ok;
  } texts[] = {{"", true}, {"AC-17/b \xC4\xE3", true}, {"AC\\17", false}, {"AC\x10", false}, {nullptr, true}};
  for (const auto& t : texts) EXPECT_EQ(v.VerifyInput(t.text), t.ok) << (t.text ? t.text : "(none)");
  std::unique_ptr<HEditCtrlVerifier> copy(v.Clone());
  EXPECT_NE(dynamic_cast<HAccessionNumberVerifier*>(copy.get()), nullptr);
  EXPECT_TRUE(copy->Verify("anything"));
}

}  // namespace
