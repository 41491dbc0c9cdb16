#pragma once
// The exam list of the Patient List: its ten columns, the text or value each
// cell shows of an exam, and the filter every listing runs through, which
// keeps a user who may not modify patient data to the own exams.
#include <cstdint>

#include "src/kernel/HObject.h"
#include "zivudid/application/setup/HSessionManager.h"
#include "zivudid/component/patient/HExamListSource.h"
#include "zivudid/framework/commontool/HDateTime.h"
#include "zivudid/framework/widgets/HItemDelegate.h"

// The login facts the patient screens read: whether login is in force, who
// is logged in and whether that user may modify patient data. They follow
// the login and logout mails for as long as one of these objects lives.
class HPatientSessionManager : public HObject {
 public:
  static constexpr int32_t kObjectId = 17252;
    // The right that allows modifying patient data.
  static constexpr int32_t kModifyRight = 5;
  explicit HPatientSessionManager(HObject* parent);
  ~HPatientSessionManager() override;
  const char* GetClassName() const override { return "HPatientSessionManager"; }
  void OnMail(HMessage& record) override;
  void RefreshLoginInForce();
  // Takes the user the login manager answers now: false, with the facts as
  // they were, when it answers nobody. With login not in force its stand-in
  // account may modify.
  static bool RefreshFromLogin();
  // Both refreshes, as each operation that needs a user asks.
  static bool HasUserSession();

  // Empty when nobody is logged in.
  static const std::string& CurrentUser();
  static bool UserMayModify();
  static bool LoginInForce();
  // The operator a new exam records: the logged-in user while login is in
  // force, none otherwise (the stand-in account is nobody's name).
  static const char* OperatorName();
  // Tests and start-up set the facts directly.
  static void SetFacts(const char* user, bool mayModify, bool loginInForce);
};

class HPatientExamComboFilter : public HPatientFilter {
 public:
  // The slot of the login condition.
  static constexpr int32_t kUserSlot = 3, kSearchSlot = 1;
  HQueryExpression* GetExpression() override;
};

struct HExamListColumn {
  const char* header;
  int16_t width;
};
constexpr int32_t kExamListColumnCount = 10;
enum HExamListColumnType : int32_t {
  kExamColumnName = 0, kExamColumnIdent = 1, kExamColumnGender = 2, kExamColumnAge = 3, kExamColumnImages = 4,
  kExamColumnClips = 5, kExamColumnState = 6, kExamColumnType = 7, kExamColumnDateTime = 8, kExamColumnBackup = 9,
};
// The descriptors and the headers with their widths, in column order.
const HStudyListColumn* StudyListColumns();
const HExamListColumn* ExamListColumns();
// The source order that sorts a column as its cells mean it.
int32_t ExamListSortKind(int32_t column);

// Exam state and backup only mean something on the machine's own archive.
void SetBrowsingSystemArchive(bool on);
bool IsBrowsingSystemArchive();
// Fills the cell of its column from the exam; another type leaves it.
void FillExamListCell(HStudyListColumn& cell, const HExamNodeData& row);
// The translated name of an exam type; empty for none.
const char* ExamTypeName(int32_t type);
// What a cell shows, as the list draws it.
std::string ExamListCellText(const HStudyListColumn& cell);

// The painter of the exam date and time column: the cell's text alone, in
// white, two pixels in and centred on the painter's own line height (the
// list's row drawing knows no font height and would set the text low).
class HPatientAgeDelegate : public HAbstractDelegate {
 public:
  bool Paint(HPainter& painter, const HModelIndex& index, const HItemStyleOption& option) override;
  HAbstractDelegate* Clone() override { return new HPatientAgeDelegate; }
};
