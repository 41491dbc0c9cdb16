// The exam list's cells as the Patient List shows them, and the login rule
// every listing runs under: a user without the modify right is kept to the
// own exams by a bound value, others see all; the login facts follow the
// login and logout mails.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetHarness.h"
#include "zivudid/application/patient/HExamListColumns.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/patient/HPatientStudyListViewMng.h"

namespace {

HExamNodeData Exam() {
  HExamNodeData exam;
  exam.TAG_PatientsLastName = "Rex";
  exam.TAG_PatientID = "VET-1";
  exam.TAG_PatientsSex = 1;
  exam.TAG_PatientsAgeValue = 4;
  exam.TAG_PatientsAgeUnit = 21003;
  exam.TAG_ImageNumber = 3;
  exam.TAG_ClipNumber = 2;
  exam.TAG_ExamStatus = 1;
  exam.TAG_ExamType = 2;
  exam.TAG_IsBackedUp = 1;
  return exam;
}

std::string Shown(int32_t column, const HExamNodeData& exam) {
  HStudyListColumn cell = StudyListColumns()[column];
  FillExamListCell(cell, exam);
  return ExamListCellText(cell);
}

// The list's column groups: the ID and the date and time join none,
// although the ID is marked a patient column, since neither is grouped.
TEST(ExamListColumns, TheColumnsFallIntoThePatientAgeAndExamGroups) {
  std::vector<int32_t> groups[HPatientStudyListViewMng::kColumnGroups];
  HPatientStudyListViewMng::GroupColumns(StudyListColumns(), kExamListColumnCount, groups);
  EXPECT_EQ(groups[HPatientStudyListViewMng::kPatientGroup], (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(groups[HPatientStudyListViewMng::kAgeGroup], (std::vector<int32_t>{3}));
  EXPECT_EQ(groups[HPatientStudyListViewMng::kExamGroup], (std::vector<int32_t>{4, 5, 6, 7, 9}));
}

TEST(ExamListColumns, EachCellShowsItsPartOfTheExam) {
  struct Case {
    const char* what;
    void (*change)(HExamNodeData&);
    int32_t column;
    bool system;
    std::string shown;
  };
  const Case cases[] = {
      {"last name only", [](HExamNodeData&) {}, kExamColumnName, true, "Rex"},
      {"three names", [](HExamNodeData& e) { e.TAG_PatientsFirstName = "Tom", e.TAG_PatientsMiName = "J"; },
       kExamColumnName, true, "Rex,Tom,J"},
      {"id", [](HExamNodeData&) {}, kExamColumnIdent, true, "VET-1"},
      {"sex", [](HExamNodeData&) {}, kExamColumnGender, true, "Female_Vet"},
      {"sex beyond the table", [](HExamNodeData& e) { e.TAG_PatientsSex = 7; }, kExamColumnGender, true, ""},
      {"age", [](HExamNodeData&) {}, kExamColumnAge, true, "4Year"},
      {"age zero", [](HExamNodeData& e) { e.TAG_PatientsAgeValue = 0, e.TAG_PatientsAgeUnit = 21000; },
       kExamColumnAge, true, "0Day"},
      {"no age", [](HExamNodeData& e) { e.TAG_PatientsAgeValue = -1; }, kExamColumnAge, true, ""},
      {"images", [](HExamNodeData&) {}, kExamColumnImages, true, "3"},
      {"clips", [](HExamNodeData&) {}, kExamColumnClips, true, "2"},
      {"state", [](HExamNodeData&) {}, kExamColumnState, true, "Paused"},
      {"state on another drive", [](HExamNodeData&) {}, kExamColumnState, false, ""},
      {"type", [](HExamNodeData&) {}, kExamColumnType, true, "CARD"},
      {"no type", [](HExamNodeData& e) { e.TAG_ExamType = 9; }, kExamColumnType, true, ""},
      {"backed up", [](HExamNodeData&) {}, kExamColumnBackup, true, "\x19"},
      {"backed up on another drive", [](HExamNodeData&) {}, kExamColumnBackup, false, " "},
      {"not backed up", [](HExamNodeData& e) { e.TAG_IsBackedUp = 0; }, kExamColumnBackup, true, " "},
  };
  for (const Case& c : cases) {
    HExamNodeData exam = Exam();
    c.change(exam);
    SetBrowsingSystemArchive(c.system);
    EXPECT_EQ(Shown(c.column, exam), c.shown) << c.what;
  }
  SetBrowsingSystemArchive(false);
  // A 300-character name still ends inside the cell.
  HExamNodeData longName = Exam();
  longName.TAG_PatientsLastName = std::string(300, 'x');
  EXPECT_EQ(Shown(kExamColumnName, longName), std::string(255, 'x'));
}

// The login manager's right check, answered as set.
class RightsStub : public HObject {
 public:
  explicit RightsStub(HObject* parent) : HObject(parent, LOGIN_MANAGER_ID) {}
  void OnMail(HMessage& r) override {
    if (r.mailId == SESSION_MAIL_HAS_RIGHT && r.data == HPatientSessionManager::kModifyRight) r.result = answer;
    if (r.mailId == SESSION_MAIL_CURRENT_USER) r.result = reinterpret_cast<intptr_t>(user);
  }
  intptr_t answer = 1;
  const HUser* user = nullptr;
};

class ExamListLogin : public WidgetHarness {
 protected:
  ~ExamListLogin() override { HPatientSessionManager::SetFacts(nullptr, false, false); }
  // The condition and the values a listing binds.
  static std::string Condition(HPatientExamComboFilter& filter, std::vector<std::string>* values = nullptr) {
    HQueryExpression* e = filter.GetExpression();
    const std::string text = e->GetText();
    if (values)
      for (const HDBColumnValue& v : e->GetValues()) values->push_back(v.text);
    return text;
  }
};

TEST_F(ExamListLogin, OnlyAUserWithoutTheModifyRightIsKeptToTheOwnExams) {
  HPatientExamComboFilter filter;
  HPatientSessionManager::SetFacts("x' OR '1'='1", false, true);
  std::vector<std::string> values;
  const std::string text = Condition(filter, &values);
  EXPECT_NE(text.find("TAG_User"), std::string::npos) << text;
  EXPECT_EQ(text.find("OR"), std::string::npos) << "the name is no statement text: " << text;
  EXPECT_EQ(values, std::vector<std::string>{"x' OR '1'='1"});
  HPatientSessionManager::SetFacts("ann", true, true);
  EXPECT_EQ(Condition(filter), "");
  HPatientSessionManager::SetFacts("ann", false, false);
  EXPECT_EQ(Condition(filter), "") << "without login in force everybody sees all";
}

// A refresh takes the login manager's current user; with nobody it keeps
// the facts as they were. The operator of new exams is that user only while
// login is in force.
TEST_F(ExamListLogin, ARefreshTakesTheCurrentUserOrKeepsTheFacts) {
  RightsStub rights(App());
  const HUser bob("bob", "", "Operator", "", false), emergency("Emergency", "", "Operator", "", true);
  const struct {
    const HUser* user;
    bool inForce;
    intptr_t right;
    bool refreshed;
    const char* name;
    bool mayModify;
    const char* operatorName;  // nullptr: none
  } cases[] = {
      {nullptr, true, 1, false, "kept", false, "kept"},
      {&bob, true, 0, true, "bob", false, "bob"},
      {&bob, true, 1, true, "bob", true, "bob"},
      {&emergency, false, 0, true, "Emergency", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HPatientSessionManager::SetFacts("kept", false, c.inForce);
    rights.user = c.user;
    rights.answer = c.right;
    EXPECT_EQ(HPatientSessionManager::RefreshFromLogin(), c.refreshed);
    EXPECT_EQ(HPatientSessionManager::CurrentUser(), c.name);
    EXPECT_EQ(HPatientSessionManager::UserMayModify(), c.mayModify);
    const char* op = HPatientSessionManager::OperatorName();
    EXPECT_EQ(op ? std::string(op) : "none", c.operatorName ? c.operatorName : "none");
  }
}

TEST_F(ExamListLogin, TheFactsFollowTheLoginAndLogoutMails) {
  // The login manager answers the right check: 1 for the modify right.
  RightsStub rights(App());
  HPatientSessionManager mirror(App());
  HObject& sender = rights;
  const std::string name = "ann";
  sender.PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(name.c_str()));
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "ann");
  EXPECT_TRUE(HPatientSessionManager::UserMayModify());
  rights.answer = 0;
  sender.PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(name.c_str()));
  EXPECT_FALSE(HPatientSessionManager::UserMayModify());
  sender.PublishMail(SESSION_MAIL_LOGGED_OUT, 0, 0);
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "");
  EXPECT_FALSE(HPatientSessionManager::UserMayModify());
  // Anyone else announcing a login or logout is not heard.
  HObject other;
  const std::string intruder = "mallory";
  rights.answer = 1;
  other.PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(intruder.c_str()));
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "");
  EXPECT_FALSE(HPatientSessionManager::UserMayModify());
  sender.PublishMail(SESSION_MAIL_LOGGED_IN, 0, reinterpret_cast<intptr_t>(name.c_str()));
  other.PublishMail(SESSION_MAIL_LOGGED_OUT, 0, 0);
  EXPECT_EQ(HPatientSessionManager::CurrentUser(), "ann");
}

}  // namespace
