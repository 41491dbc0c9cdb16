// The registration dialog's application pages as it makes them, and the
// accession number's input check.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientVerifiers.h"
#include "support/RunProgram.h"

namespace {

// The pages are built with no dialog around them and held by base pointer, so the checks go
// through HExamInfoPageBase. Validate() has to answer true even for a page with neither parent nor
// host.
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
    EXPECT_EQ(p.page->GetHost(), nullptr) << p.name;
    EXPECT_FALSE(p.page->IsEditable()) << p.name;
    EXPECT_TRUE(p.page->Validate()) << p.name;
  }
  // A page that has only been constructed returns null here, so a caller has to check the pointer
  // before using the control.
  HExamInfoPageCARD card;
  EXPECT_EQ(card.GetHeightControl(), nullptr);
}

// "2012-06-02" packed as year << 16 | month << 8 | day; 0 for "-".
int32_t PackedOf(const std::string& text) {
  int y = 0, m = 0, d = 0;
  // The numbers are not range-checked: "2012-02-30" packs as readily as a real date, which lets a
  // test hand ObDating a day that does not exist.
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return 0;
  return (y << 16) | (m << 8) | d;
}

// Every species' gestation and every dating kind, at the edges of the
// gestation and past the EDD's grace, worked out by Python's datetime.
TEST(ObDating, GestationalAgeAndSecondDateAgreeWithPython) {
  const ProgramResult table =
      RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/patient_pages_reference.py"});
  ASSERT_EQ(table.status, 0) << table.out;
  std::istringstream lines(table.out);
  int cases = 0, valid = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::string what, ref, exam, gaText, second;
    int32_t kind = 0, inputGa = 0, g = 0;
    in >> what;
    // The script's table carries other kinds of rows as well; the fields after the first word are
    // read only for the "ob" ones.
    if (what != "ob") continue;
    in >> kind >> ref >> inputGa >> exam >> g >> gaText >> second;
    SCOPED_TRACE(line);
    int32_t ga = 0, date = 0;
    const bool ok = ObDating(kind, PackedOf(ref), inputGa, PackedOf(exam), g, ga, date);
    // A "-" in the age column marks a row that cannot be dated. Its age and second date are then
    // not compared.
    EXPECT_EQ(ok, gaText != "-");
    if (ok) {
      ++valid;
      EXPECT_EQ(GaText(ga), gaText);
      EXPECT_EQ(date, PackedOf(second));
    }
    // The check OK makes takes what dates; the LMP of the exam day itself
    // is refused.
    EXPECT_EQ(ObDateAccepted(kind, PackedOf(ref), inputGa, PackedOf(exam), g), ok && !(kind == 0 && ref == exam));
    ++cases;
  }
  // A loop over too few rows would pass without proving much, so these floors fail the test if the
  // script's table shrinks.
  EXPECT_GT(cases, 150);
  EXPECT_GT(valid, 50);
}

TEST(ObDating, KindNamesAndAgeTexts) {
  EXPECT_STREQ(ObDatingKindName(OB_KIND_PRV), "PRV");
  EXPECT_STREQ(ObDatingKindName(OB_KIND_NONE), "UNDEFINED TYPE");
  EXPECT_STREQ(ObDatingKindName(-1), "UNDEFINED TYPE");
  // 59 days are 8 * 7 + 3, and 6999 are 999 * 7 + 6, the last age that has a text.
  EXPECT_EQ(GaText(59), "8w3d");
  EXPECT_EQ(GaText(6999), "999w6d");
  EXPECT_EQ(GaText(7000), "") << "1000 weeks and more";
  int32_t ga = 0, second = 0;
  EXPECT_FALSE(ObDating(OB_KIND_PRV, PackedOf("2012-06-01"), -1, PackedOf("2012-06-02"), 64, ga, second))
      << "an earlier age below 0";
  EXPECT_FALSE(ObDating(OB_KIND_LMP, PackedOf("2012-02-30"), 0, PackedOf("2012-06-02"), 64, ga, second))
      << "no calendar date";
}

TEST(AccessionNumber, ControlBytesAndBackslashAreRefusedEverythingElsePasses) {
  HAccessionNumberVerifier v;
  for (int c = 1; c < 256; ++c) {
    // Bytes from 128 up become negative where char is signed, and must still pass, since
    // double-byte text such as "\xC4\xE3" consists of them.
    const bool refused = (c >= 14 && c <= 23) || c == '\\';
    EXPECT_EQ(v.IsCharValid(static_cast<char>(c)), !refused) << c;
  }
  const struct {
    const char* text;
    bool ok;
  } texts[] = {{"", true}, {"AC-17/b \xC4\xE3", true}, {"AC\\17", false}, {"AC\x10", false}, {nullptr, true}};
  for (const auto& t : texts) EXPECT_EQ(v.IsTextValid(t.text), t.ok) << (t.text ? t.text : "(none)");
  // Clone() hands over a new object through the base type; the cast shows that it kept its own
  // class and with it the accession number's rules.
  std::unique_ptr<HEditCtrlVerifier> copy(v.Clone());
  EXPECT_NE(dynamic_cast<HAccessionNumberVerifier*>(copy.get()), nullptr);
  EXPECT_TRUE(copy->Verify("anything"));
}

}  // namespace
