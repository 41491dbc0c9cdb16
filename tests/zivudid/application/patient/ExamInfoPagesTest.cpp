// The registration dialog's application pages with their inputs: the OB
// page dates the pregnancy from its reference date and the species'
// gestation, the CARD page computes the body surface area, both against a
// table worked out by Python; what a page shows goes back into the record;
// and the dialog's two layouts as committed frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "src/kernel/HInterrupt.h"
#include "support/MessageBoxes.h"
#include "support/RunProgram.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/patient/HPatientApp.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/patient/HExamInfoPages.h"
#include "zivudid/component/patient/HPatientCommonFields.h"
#include "zivudid/component/patient/HPatientInputWidgets.h"
#include "zivudid/framework/commontool/pictures/HToolkitValues.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HDateEditCtrl.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {

int32_t PackedOf(const std::string& text) {
  int y = 0, m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) return 0;
  return (y << 16) | (m << 8) | d;
}

// The Python table's rows of one kind ("ob" or "bsa"), split in words.
std::vector<std::vector<std::string>> Reference(const char* kind) {
  const ProgramResult r =
      RunProgram({"/usr/bin/python3", std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/patient_pages_reference.py"});
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (!words.empty() && words[0] == kind) rows.push_back(words);
  }
  return rows;
}

// A settings store that answers the queried values it was given.
class SettingsStandIn : public HObject {
 public:
  SettingsStandIn(HObject* parent, int32_t id, std::map<int32_t, intptr_t> values)
      : HObject(parent, id), m_values(std::move(values)) {}
  void OnMail(HMessage& r) override {
    if (auto it = m_values.find(r.mailId); it != m_values.end()) r.result = it->second;
  }

 private:
  std::map<int32_t, intptr_t> m_values;
};

struct PageErrors : BoxStandIn {
  void ShowError(const char* text) override { shown.push_back(text ? text : ""); }
};

// The exam of 2 June 2012 on a clock that stands at that day.
class ExamInfoPages : public WidgetHarness {
 protected:
  ExamInfoPages() : m_saved(CurrentDateTime()) {
    CurrentDateTime() = HDateTime(HDate::HDateYMD(2012, 6, 2), HTime::HTimeHMS(9, 0, 0, 0));
  }
  ~ExamInfoPages() override {
    dialog.reset();
    CurrentDateTime() = m_saved;
  }
  // shown false keeps the three pages that showing the dialog removes.
  void Open(HPatientRecord record, int32_t examType, bool shown = true) {
    record.study->TAG_StudyDateTime = DateTimeToMs(HDateTime(HDate::HDateYMD(2012, 6, 2), HTime::HTimeHMS(10, 0, 0, 0)));
    record.series->TAG_ExamType = examType;
    dialog = std::make_unique<HPatientInfoInputDialog>(&record, nullptr, 0, 0, 1024, 768);
    if (shown) dialog->Show();
  }
  // An editable page of the dialog drawn with all eight pages, made
  // current.
  HExamInfoPageBase* OpenPage(const HPatientRecord& record, int32_t examType) {
    Open(record, examType, false);
    dialog->HBaseDialog::Show();
    HExamInfoPageBase* page = dialog->GetExamPage(examType);
    page->SetEditable(true);
    dialog->GetPageCtrl()->SetCurrentPage(page);
    return page;
  }
  template <class Page>
  Page* Current() const {
    return dynamic_cast<Page*>(dialog->GetPageCtrl()->GetCurrentPage());
  }
  HPatientRecord& Edited() const { return dialog->GetExamPage(EXAM_TYPE_OB)->GetHost()->GetPageRecord(); }
  static void Notify(HExamInfoPageBase* page, int32_t sender, int32_t mail, intptr_t data = 0) {
    HChildMessage m;
    m.senderId = sender;
    m.mailId = mail;
    m.data = data;
    page->OnChildMail(m);
  }
  static std::string TextOf(HExamInfoPageBase* page, int32_t id) {
    HWidget* w = page->GetControl(id);
    return w ? w->GetText() : "(none)";
  }
  // The method chosen from the list and a date chosen from the calendar, as
  // the page hears of them.
  static void Date(HExamInfoPageOB* page, int32_t kind, int32_t packed) {
    page->Control<HComboBox>(HExamInfoPageOB::kMethodId)->SetCurSel(static_cast<int16_t>(kind));
    Notify(page, HExamInfoPageOB::kMethodId, COMBO_MAIL_CHOSEN, kind);
    page->Control<HDateEditCtrl>(HExamInfoPageOB::kDateId)->SetYearRange(1900, 2100);
    page->Control<HDateEditCtrl>(HExamInfoPageOB::kDateId)->SetDateValue(packed);
    Notify(page, HExamInfoPageOB::kDateId, WN_TEXT_CHANGED);
  }

  PageErrors boxes;
  std::unique_ptr<HPatientInfoInputDialog> dialog;

 private:
  HDateTime m_saved;
};

TEST_F(ExamInfoPages, TheObPageDatesByTheChosenSpeciesAsPythonDoes) {
  HPatientRecord record;
  record.basic->TAG_PatientID = "VET-7";
  Open(record, EXAM_TYPE_OB);
  auto* ob = Current<HExamInfoPageOB>();
  ASSERT_NE(ob, nullptr);
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaLabelId), "GA(LMP)") << "a new record: no method yet";
  int checked = 0;
  for (const auto& row : Reference("ob")) {
    const int32_t kind = std::stoi(row[1]), inputGa = std::stoi(row[3]), g = std::stoi(row[5]);
    // The dialog's species list: dog 64, cat 58, equine 330, bovine 285, ovine 145 days.
    static const std::map<int32_t, int16_t> kSpecies = {{64, 0}, {58, 1}, {330, 2}, {285, 3}, {145, 4}};
    if (kind == OB_KIND_PRV && inputGa == 0) continue;  // PRV with no earlier age waits for it
    SCOPED_TRACE(row[1] + " " + row[2] + " " + row[3] + " G " + row[5]);
    dialog->GetForm().species->SetCurSel(kSpecies.at(g));
    Date(ob, kind, PackedOf(row[2]));
    if (kind == OB_KIND_PRV) {
      ob->Control<HEditText>(HExamInfoPageOB::kWeeksId)->SetText(std::to_string(inputGa / 7).c_str());
      ob->Control<HEditText>(HExamInfoPageOB::kDaysId)->SetText(std::to_string(inputGa % 7).c_str());
      Notify(ob, HExamInfoPageOB::kDaysId, WN_TEXT_CHANGED);
    }
    const bool dates = row[6] != "-";
    EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaResultId), dates ? row[6] : "");
    std::string second;
    if (dates) {
      const int32_t p = PackedOf(row[7]);
      second = FormatDateString(HDate::HDateYMD(p >> 16, (p >> 8) & 0xFF, p & 0xFF));
    }
    EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kSecondResultId), second);
    const char* name = ObDatingKindName(kind);
    EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaLabelId), std::string("GA") + (kind == OB_KIND_EDD ? "(" : " (") + name + ")");
    ++checked;
  }
  EXPECT_GT(checked, 100);
}

TEST_F(ExamInfoPages, WhatTheObPageDatesGoesIntoTheRecordAndAnInvalidDateKeepsTheDialogOpen) {
  // A new animal (the anonymous exam): every input may be edited.
  HPatientRecord record;
  record.basic->TAG_AnimalSpecies = 0;
  Open(record, EXAM_TYPE_OB);
  ASSERT_TRUE(dialog->GetExamPage(EXAM_TYPE_OB)->IsEditable());
  auto* ob = Current<HExamInfoPageOB>();
  ASSERT_NE(ob, nullptr);
  ob->Control<HEditText>(33020)->SetText("Litter check");
  // Dog, conceived (IVF) 20 days before the exam.
  Date(ob, OB_KIND_IVF, PackedOf("2012-05-13"));
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaResultId), "4w6d");
  ASSERT_TRUE(dialog->ValidateAndCollect());
  const HPatientRecord& r = dialog->GetRecord();
  EXPECT_EQ(r.series->TAG_ExamType, EXAM_TYPE_OB);
  EXPECT_EQ(r.series->TAG_EDDInputType, OB_KIND_IVF);
  EXPECT_EQ(r.series->TAG_EDDInputdate, PackedOf("2012-05-13"));
  EXPECT_EQ(r.series->TAG_InputGA, 0);
  // The LMP of the same EDD: 14 days before conception.
  EXPECT_EQ(r.series->TAG_LMP, PackedOf("2012-04-29"));
  EXPECT_EQ(r.study->TAG_Discription, "Litter check");
  EXPECT_TRUE(boxes.shown.empty());

  // A date after the exam dates nothing and OK refuses it.
  Date(ob, OB_KIND_LMP, PackedOf("2012-06-20"));
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaResultId), "");
  EXPECT_FALSE(dialog->ValidateAndCollect());
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Invalid date !"});

  // Loaded again, a PRV record shows its earlier age and the GA input row.
  Edited().series->TAG_EDDInputType = OB_KIND_PRV;
  Edited().series->TAG_EDDInputdate = PackedOf("2012-05-20");
  Edited().series->TAG_InputGA = 23;
  ob->Load();
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kWeeksId), "3");
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kDaysId), "2");
  EXPECT_TRUE(ob->GetControl(HExamInfoPageOB::kWeeksId)->IsShown());
  EXPECT_EQ(TextOf(ob, HExamInfoPageOB::kGaResultId), "5w1d") << "23 days then, 13 days since";
  // The result edits stay hidden and read-only whatever the editable flag,
  // also when the page control is shown again (as a tab click does).
  dialog->GetPageCtrl()->Show();
  EXPECT_FALSE(ob->GetControl(HExamInfoPageOB::kGaResultId)->IsShown());
  EXPECT_FALSE(ob->GetControl(HExamInfoPageOB::kSecondLabelId)->IsShown());
  EXPECT_TRUE(ob->GetControl(HExamInfoPageOB::kGaResultId)->IsDisabled());
  EXPECT_TRUE(ob->GetControl(HExamInfoPageOB::kWeeksId)->IsShown());
}

TEST_F(ExamInfoPages, TheCardPageShowsTheBodySurfaceAreaPythonComputes) {
  HPatientRecord record;
  record.basic->TAG_PatientID = "VET-8";
  Open(record, EXAM_TYPE_CARD);
  auto* card = Current<HExamInfoPageCARD>();
  ASSERT_NE(card, nullptr);
  for (const auto& row : Reference("bsa")) {
    SCOPED_TRACE(row[1] + " cm " + row[2] + " " + row[3] + " formula " + row[4]);
    HPatientStudyRecord& study = Edited().study.fields;
    study.TAG_Height = std::stof(row[1]);
    study.TAG_Weight = std::stof(row[2]);
    study.TAG_WeightUnit = std::stoi(row[3]);
    study.TAG_BSAFomulaMode = std::stoi(row[4]);
    card->Recompute();
    EXPECT_EQ(card->Control<HValueInputPanel>(HExamInfoPageCARD::kBsaId)->GetEdit()->GetText(),
              row[5] == "-" ? "" : row[5]);
  }
  // Typed values: the area follows with the default formula.
  Edited().study->TAG_BSAFomulaMode = 1;
  card->Load();
  card->Control<HMetricHeightControl>(HExamInfoPageCARD::kMetricId)->GetEdit()->SetText("170");
  card->Control<HWeightControl>(HExamInfoPageCARD::kWeightId)->GetEdit()->SetText("70");
  Notify(card, HExamInfoPageCARD::kWeightId, WN_TEXT_CHANGED);
  EXPECT_STREQ(card->Control<HValueInputPanel>(HExamInfoPageCARD::kBsaId)->GetEdit()->GetText(), "1.85");
  EXPECT_EQ(Edited().study->TAG_BSAFomulaMode, 0) << "the default formula is taken";
  card->Control<HValueInputPanel>(HExamInfoPageCARD::kHrId)->GetEdit()->SetText("96");
  card->Control<HEditText>(HExamInfoPageCARD::kBpHighId)->SetText("130");
  card->Control<HEditText>(HExamInfoPageCARD::kBpLowId)->SetText("");
  ASSERT_TRUE(dialog->ValidateAndCollect());
  const HPatientRecord& r = dialog->GetRecord();
  EXPECT_FLOAT_EQ(r.study->TAG_Height, 170);
  EXPECT_FLOAT_EQ(r.study->TAG_Weight, 70);
  EXPECT_EQ(r.series->TAG_HR, 96);
  EXPECT_EQ(r.series->TAG_HRUnit, 11000);
  EXPECT_EQ(r.series->TAG_BPHigh, 130);
  EXPECT_EQ(r.series->TAG_BPLow, -1) << "an empty edit is no value";
  EXPECT_EQ(r.series->TAG_ExamType, EXAM_TYPE_CARD);
  // An RA pressure above 50 is refused.
  card->Control<HValueInputPanel>(HExamInfoPageCARD::kRaId)->GetEdit()->SetText("51");
  EXPECT_FALSE(dialog->ValidateAndCollect());
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Input Invalid"});
}

TEST_F(ExamInfoPages, BritishUnitsAreShownInFeetAndPoundsAndStoredInCentimetresAndKilograms) {
  SettingsStandIn general(App(), GENERAL_STORE_ID, {{23567, 1}});
  HPatientRecord record;
  record.basic->TAG_PatientID = "VET-9";
  record.study->TAG_Height = 170.18f;  // 5 ft 7 in
  record.study->TAG_Weight = 10;
  Open(record, EXAM_TYPE_ABD);
  auto* abd = Current<HExamInfoPageABD>();
  ASSERT_NE(abd, nullptr);
  auto* british = abd->Control<HBritishHeightControl>(HExamInfoPageABD::kBritishId);
  ASSERT_NE(british, nullptr);
  EXPECT_EQ(abd->GetHeightControl(), british);
  EXPECT_TRUE(british->IsShown());
  EXPECT_FALSE(abd->GetControl(HExamInfoPageABD::kMetricId)->IsShown());
  EXPECT_STREQ(british->GetEdit()->GetText(), "5");
  EXPECT_STREQ(british->GetInchEdit()->GetText(), "7");
  auto* weight = abd->Control<HWeightControl>(HExamInfoPageABD::kWeightId);
  EXPECT_STREQ(weight->GetEdit()->GetText(), "22.0");
  EXPECT_FALSE(abd->GetControl(HExamInfoPageABD::kBsaId)->IsShown());
  british->GetInchEdit()->SetText("12");
  EXPECT_FALSE(dialog->ValidateAndCollect()) << "12 inches are a foot";
  british->GetInchEdit()->SetText("11");
  weight->GetEdit()->SetText("154.3");
  ASSERT_TRUE(dialog->ValidateAndCollect());
  EXPECT_NEAR(dialog->GetRecord().study->TAG_Height, 5 * 30.48 + 11 * 2.54, 1e-3);
  EXPECT_EQ(dialog->GetRecord().study->TAG_HeightUnit, 3001);
  EXPECT_NEAR(dialog->GetRecord().study->TAG_Weight, 154.3 * 0.4535924, 1e-3);
  EXPECT_EQ(dialog->GetRecord().study->TAG_WeightUnit, 8000);
}

// The five exam texts of the common fields, as a worklist leaves them.
HPatientRecord WithCommonTexts() {
  HPatientRecord record;
  record.basic->TAG_PatientID = "VET-77";
  record.study->TAG_Accession = "ACC-16";
  record.study->TAG_RefPhy = "Dr Moss";
  record.series->TAG_PerfPhy = "Dr Lind";
  record.series->TAG_Operator = "kim";
  record.series->TAG_Comment = "Lame\r\nleft hind";
  return record;
}

// Every page loads and saves the common fields whether it shows them or
// not, so OK keeps the texts that no page shows; URO and PED show the
// comment alone, the others hide the block.
TEST_F(ExamInfoPages, EveryPageKeepsTheCommonTextsAndUroAndPedShowTheCommentAlone) {
  const std::pair<int32_t, bool> pages[] = {
      {EXAM_TYPE_ABD, false}, {EXAM_TYPE_OB, false},  {EXAM_TYPE_GYN, false}, {EXAM_TYPE_CARD, false},
      {EXAM_TYPE_VAS, false}, {EXAM_TYPE_URO, true},  {EXAM_TYPE_SMP, false}, {EXAM_TYPE_PED, true},
  };
  for (const auto& [type, shows] : pages) {
    SCOPED_TRACE(type);
    HExamInfoPageBase* page = OpenPage(WithCommonTexts(), type);
    HPatientInfoCommonFieldPanel* common = page->GetCommonFields();
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->IsShown(), shows);
    if (shows) {
      EXPECT_TRUE(dynamic_cast<HExtEditBox*>(common->GetComment()));
      EXPECT_TRUE(common->GetComment()->IsShown());
      EXPECT_TRUE(dynamic_cast<HWidget*>(common->FindChildById(HPatientInfoCommonFieldPanel::kCommentLabelId))->IsShown());
      for (HWidget* w : {static_cast<HWidget*>(common->GetAccession()), static_cast<HWidget*>(common->GetOperator()),
                         static_cast<HWidget*>(common->GetDiagnostician()),
                         static_cast<HWidget*>(common->GetRefPhysician())})
        EXPECT_FALSE(w->IsShown()) << w->GetObjectId();
      // The box's frame ends ten pixels above the panel's bottom, or the
      // page's where that comes first.
      auto* frame = dynamic_cast<HWidget*>(common->GetComment()->GetParent()->GetParent());
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(frame->GetRect().bottom + 10, std::min(common->GetRect().bottom, page->GetRect().bottom));
      EXPECT_GT(frame->GetHeight(), 100);
    }
    ASSERT_TRUE(dialog->ValidateAndCollect());
    const HPatientRecord& r = dialog->GetRecord();
    EXPECT_EQ(r.study->TAG_Accession, "ACC-16");
    EXPECT_EQ(r.study->TAG_RefPhy, "Dr Moss");
    EXPECT_EQ(r.series->TAG_PerfPhy, "Dr Lind");
    EXPECT_EQ(r.series->TAG_Operator, "kim");
    EXPECT_EQ(r.series->TAG_Comment, "Lame\r\nleft hind");
    dialog.reset();
  }
}

// The comment shows without carriage returns and leaves the box with them;
// a line end takes two of its 1,024 characters; a backslash is refused; a
// read-only page keeps it; with login in force the operator is not edited.
TEST_F(ExamInfoPages, TheCommentKeepsItsLineEndsAndItsLimitAndLoginKeepsTheOperator) {
  const std::string user = HPatientSessionManager::CurrentUser();
  const bool mayModify = HPatientSessionManager::UserMayModify(), inForce = HPatientSessionManager::LoginInForce();
  HPatientSessionManager::SetFacts("kim", true, true);
  HExamInfoPageBase* uro = OpenPage(WithCommonTexts(), EXAM_TYPE_URO);
  HPatientInfoCommonFieldPanel* common = uro->GetCommonFields();
  ASSERT_NE(common, nullptr);
  auto* box = dynamic_cast<HExtEditBox*>(common->GetComment());
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetParagraphCount(), 2);
  EXPECT_EQ(box->GetParagraph(1), "left hind");
  box->MoveCaretDown();
  box->MoveCaretEnd();
  box->InsertText("\n");
  box->InsertText("x\\");
  box->InsertText("ok");
  EXPECT_STREQ(box->GetText(), "Lame\r\nleft hind\r\nok");
  EXPECT_TRUE(common->GetOperator()->IsDisabled());
  EXPECT_FALSE(common->GetDiagnostician()->IsDisabled());
  EXPECT_FALSE(common->GetRefPhysician()->IsDisabled());
  ASSERT_TRUE(dialog->ValidateAndCollect());
  EXPECT_EQ(dialog->GetRecord().series->TAG_Comment, "Lame\r\nleft hind\r\nok");
  // The limit: 1,025 characters are cut to 1,024; one below it takes a
  // letter but no line end.
  box->SetText(std::string(1025, 'a').c_str());
  EXPECT_EQ(std::string(box->GetText()), std::string(1024, 'a'));
  box->SetText(std::string(1023, 'a').c_str());
  box->MoveCaretEnd();
  box->InsertText("\n");
  EXPECT_EQ(box->GetParagraphCount(), 1);
  box->InsertText("b");
  EXPECT_EQ(std::string(box->GetText()), std::string(1023, 'a') + "b");
  box->SetText("one\r\ntwo\r\n");
  EXPECT_STREQ(box->GetText(), "one\r\ntwo\r\n");
  // A page that may not be edited: the comment is read only, no name edited.
  uro->SetEditable(false);
  uro->ApplyEditable();
  EXPECT_TRUE(box->IsReadOnly());
  EXPECT_TRUE(common->GetDiagnostician()->IsDisabled());
  uro->SetEditable(true);
  uro->ApplyEditable();
  EXPECT_FALSE(box->IsReadOnly());
  EXPECT_TRUE(common->GetOperator()->IsDisabled()) << "login is in force";
  HPatientSessionManager::SetFacts(user.c_str(), mayModify, inForce);
}

// Layout A (English) and B (Chinese, one name field) with the OB page of a
// PRV record, whose GA input row shows, and with the CARD page showing its
// body values.
TEST_F(ExamInfoPages, BothLayoutsMatchTheirCommittedFrames) {
  for (int32_t language : {0, 13}) {
    SCOPED_TRACE(language);
    SettingsStandIn locale(App(), LOCALE_STORE_ID, {{MAIL_LOCALE_LANGUAGE_FIELD, language}});
    HPatientRecord record;
    record.basic->TAG_PatientID = "VET-0042";
    record.basic->TAG_PatientsLastName = "Rex";
    record.basic->TAG_AnimalHost = "Ada Smith";
    record.series->TAG_EDDInputType = OB_KIND_PRV;
    record.series->TAG_EDDInputdate = PackedOf("2012-05-20");
    record.series->TAG_InputGA = 23;
    record.study->TAG_Height = 61.5f;
    record.study->TAG_Weight = 28.25f;
    record.study->TAG_BSAFomulaMode = 0;
    record.series->TAG_HR = 96;
    record.series->TAG_BPHigh = 140;
    record.series->TAG_BPLow = 90;
    Open(record, EXAM_TYPE_OB);
    ASSERT_EQ(dialog->GetForm().IsLayoutB(), language == 13);
    ExpectGolden(language == 13 ? "patient_info_layout_b.png" : "patient_info_layout_a.png",
                 HRect(0, 0, kScreenWidth, kScreenHeight));
    dialog->GetPageCtrl()->SetCurrentPageById(HExamInfoPageCARD::kPageId);
    ASSERT_NE(Current<HExamInfoPageCARD>(), nullptr);
    ExpectGolden(language == 13 ? "patient_info_card_layout_b.png" : "patient_info_card_layout_a.png",
                 HRect(0, 0, kScreenWidth, kScreenHeight));
    dialog.reset();
  }
}

}  // namespace
