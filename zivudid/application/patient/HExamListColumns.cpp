/*
 * Keeps the login facts in one shared place, narrows exam listings by them and turns exam rows
 * into list cells. The session manager's methods write the facts, from login mails or by asking
 * the login manager, and the filter reads them whenever it builds its expression. FillExamListCell
 * picks the exam field by the cell's infoType, and ExamListCellText later turns the filled cell
 * into text. The column tables share one order, so an index means the same column in each.
 */
#include "zivudid/application/patient/HExamListColumns.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/preset/HSiteStores.h"
#include "zivudid/application/report/HReportScreenHelpers.h"
#include "zivudid/application/setup/HUserAccounts.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/component/patient/database/HQueryExpression.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HPainter.h"
#include "zivudid/framework/widgets/HTypedListCells.h"

namespace {
// Until something fills them, the facts say: no user, no right to modify, login not in force.
struct LoginFacts {
  std::string user;
  bool mayModify = false;
  bool inForce = false;
};
LoginFacts& Facts() {
  // Built on first use, so it can be reached whatever the order in which other static objects
  // start. Every session manager object shares this one set.
  static LoginFacts facts;
  return facts;
}
bool g_browsingSystemArchive = false;

void CopyCellText(HStudyListColumn& cell, const std::string& text) {
  // Text longer than the cell is cut and still ends in a zero. The "%s" keeps a percent sign in a
  // patient's name from being read as a format.
  std::snprintf(cell.text, sizeof cell.text, "%s", text.c_str());
}

// A code's translated name from a table, or the translated empty text.
template <size_t N>
const char* NameOfCode(const char* const (&names)[N], int32_t code) {
  // N comes from the array, so a longer table widens the range by itself. With the eight exam
  // types, code 7 gives "PED", while 8 and -1 give the empty text. The sign is tested first
  // because -1 cast to size_t would be a huge index.
  return Translate(code >= 0 && static_cast<size_t>(code) < N ? names[code] : "");
}

const char* const kExamTypeNames[] = {"OB", "GYN", "CARD", "VAS", "ABD", "URO", "SMP", "PED"};

const char* AgeUnitName(int32_t unit) {
  switch (unit) {
    case AGE_UNIT_DAY: return Translate("Day");
    case AGE_UNIT_WEEK: return Translate("Week");
    case AGE_UNIT_MONTH: return Translate("Month");
    case AGE_UNIT_YEAR: return Translate("Year");
    default: return "";
  }
}
}  // namespace

// ------------------------------------------------------------ login facts

HPatientSessionManager::HPatientSessionManager(HObject* parent) : HObject(parent, kObjectId) {
  // Only the login manager says who logged in or out.
  SubscribeMail(SESSION_MAIL_LOGGED_IN, LOGIN_MANAGER_ID);
  SubscribeMail(SESSION_MAIL_LOGGED_OUT, LOGIN_MANAGER_ID);
  RefreshLoginInForce();
}

HPatientSessionManager::~HPatientSessionManager() {
  UnsubscribeMail(SESSION_MAIL_LOGGED_IN, LOGIN_MANAGER_ID);
  UnsubscribeMail(SESSION_MAIL_LOGGED_OUT, LOGIN_MANAGER_ID);
}

namespace {
// Asks through a temporary HObject, so the static methods can use it without a session manager at
// hand. With login not in force everybody may modify; with login in force mayModify keeps its old
// value until a login mail or RefreshFromLogin sets it.
void QueryLoginInForce() {
  HObject asker;
  Facts().inForce = asker.SendMail(ADMIN_PRESET_ID, MAIL_ADMIN_LOGIN_OPTION, ADMIN_GET, 0) != 0;
  if (!Facts().inForce) Facts().mayModify = true;
}
}  // namespace

void HPatientSessionManager::RefreshLoginInForce() { QueryLoginInForce(); }

bool HPatientSessionManager::RefreshFromLogin() {
  HObject asker;
  const auto* user = reinterpret_cast<const HUser*>(asker.SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_CURRENT_USER, 0, 0));
  if (!user) return false;
  Facts().user = user->GetName();
  // Relies on inForce as last queried and does not ask for it again. The right is only asked for
  // when login is in force.
  Facts().mayModify = !Facts().inForce || asker.SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kModifyRight) != 0;
  return true;
}

bool HPatientSessionManager::HasUserSession() {
  // Must come first: RefreshFromLogin grants the right to modify whenever inForce is false, so an
  // outdated false would give it to a user who lacks it.
  QueryLoginInForce();
  return RefreshFromLogin();
}

const char* HPatientSessionManager::OperatorName() {
  // The pointer leads into the shared user string and does not outlive the next change of user;
  // copy the name to keep it.
  return Facts().inForce && !Facts().user.empty() ? Facts().user.c_str() : nullptr;
}

void HPatientSessionManager::OnMail(HMessage& record) {
  if (record.mailId == SESSION_MAIL_LOGGED_IN) {
    const char* name = reinterpret_cast<const char*>(record.data);
    Facts().user = name ? name : "";
    // The answer about the right serves twice, as the mail's result and as the stored fact.
    record.result = SendMail(LOGIN_MANAGER_ID, SESSION_MAIL_HAS_RIGHT, 0, kModifyRight);
    Facts().mayModify = record.result != 0;
    return;
  }
  if (record.mailId == SESSION_MAIL_LOGGED_OUT) {
    // Name and right go together: a right left behind would make the filter drop its user
    // condition with nobody logged in.
    Facts().user.clear();
    Facts().mayModify = false;
    return;
  }
  HObject::OnMail(record);
}

const std::string& HPatientSessionManager::CurrentUser() { return Facts().user; }
bool HPatientSessionManager::UserMayModify() { return Facts().mayModify; }
bool HPatientSessionManager::LoginInForce() { return Facts().inForce; }
void HPatientSessionManager::SetFacts(const char* user, bool mayModify, bool loginInForce) {
  // Null stands for nobody; a std::string must not be assigned from a null pointer.
  Facts().user = user ? user : "";
  Facts().mayModify = mayModify;
  Facts().inForce = loginInForce;
}

HQueryExpression* HPatientExamComboFilter::GetExpression() {
  // Built anew on each call, so a login or logout between two listings takes effect. The caller
  // gets a pointer to the member, which the next call overwrites.
  m_expression.Clear();
  if (HPatientSessionManager::LoginInForce()) {
    // The name goes to the statement as a bound value, never as its text.
    if (!HPatientSessionManager::UserMayModify())
      m_expression.AddAnd(MakeCharEqual("TAG_User", HPatientSessionManager::CurrentUser().c_str()), kUserSlot);
    else
      m_expression.AddAnd(nullptr, kUserSlot);
  }
  m_expression.AddAnd(nullptr, kSearchSlot);
  return &m_expression;
}

// ------------------------------------------------------------ columns

const HStudyListColumn* StudyListColumns() {
  // Entry i describes column i of HExamListColumnType; entries 4 and 5, images and clips, are the
  // ones holding numbers. The table is shared and constant, so a caller fills its own copy of an
  // entry.
  static const HStudyListColumn cells[kExamListColumnCount] = {
      {kExamColumnName, HStudyListColumn::kText, 1, 0, 0, 1},      {kExamColumnIdent, HStudyListColumn::kText, 1, 0, 0, 0},
      {kExamColumnGender, HStudyListColumn::kText, 1, 0, 0, 1},    {kExamColumnAge, HStudyListColumn::kText, 0, 1, 0, 1},
      {kExamColumnImages, HStudyListColumn::kNumber, 0, 0, 1, 1},  {kExamColumnClips, HStudyListColumn::kNumber, 0, 0, 1, 1},
      {kExamColumnState, HStudyListColumn::kText, 0, 0, 1, 1},     {kExamColumnType, HStudyListColumn::kText, 0, 0, 1, 1},
      {kExamColumnDateTime, HStudyListColumn::kDateTime, 0, 0, 1, 0}, {kExamColumnBackup, HStudyListColumn::kText, 0, 0, 1, 1},
  };
  return cells;
}

const HExamListColumn* ExamListColumns() {
  // Same order as the descriptors. The headers are plain keys, not translated here, and the widths
  // add up to 920.
  static const HExamListColumn columns[kExamListColumnCount] = {
      {"Name", 130},      {"ID", 170},          {"Gender", 70},    {"Age", 50},
      {"Image", 50},      {"Clip", 50},         {"Exam State", 90}, {"Exam Type", 90},
      {"Exam Date/Time", 170}, {"Backup", 50},
  };
  return columns;
}

int32_t ExamListSortKind(int32_t column) {
  static const int32_t kinds[kExamListColumnCount] = {
      HExamListSource::kByName,   HExamListSource::kById,     HExamListSource::kBySex,  HExamListSource::kByAge,
      HExamListSource::kByImages, HExamListSource::kByClips,  HExamListSource::kByStatus, HExamListSource::kByType,
      HExamListSource::kByDate,   HExamListSource::kByBackup,
  };
  // Column 8 gives kByDate; -1 or 10 lies outside the table and gives -1, which callers must be
  // ready for.
  return column >= 0 && column < kExamListColumnCount ? kinds[column] : -1;
}

// One flag for the whole program, read while a cell is filled. Cells filled earlier keep their
// text, so set it before filling and fill again after a change.
void SetBrowsingSystemArchive(bool on) { g_browsingSystemArchive = on; }
bool IsBrowsingSystemArchive() { return g_browsingSystemArchive; }

void FillExamListCell(HStudyListColumn& cell, const HExamNodeData& row) {
  switch (cell.infoType) {
    case kExamColumnName: {
      std::string name;
      // Joins the parts that are not empty, with commas only between them: "A", "" and "C" give
      // "A,C", without a doubled comma.
      for (const std::string* part : {&row.TAG_PatientsLastName, &row.TAG_PatientsFirstName, &row.TAG_PatientsMiName}) {
        if (part->empty()) continue;
        if (!name.empty()) name += ',';
        name += *part;
      }
      CopyCellText(cell, name);
      break;
    }
    case kExamColumnIdent: CopyCellText(cell, row.TAG_PatientID); break;
    case kExamColumnGender: CopyCellText(cell, SexCodeToText(row.TAG_PatientsSex)); break;
    case kExamColumnAge:
      // Cleared first because a negative age writes nothing, and a reused cell would otherwise go
      // on showing the previous exam's age. Number and unit join without a space.
      ClearTextBuffer(&row, cell.text, sizeof cell.text);
      if (row.TAG_PatientsAgeValue >= 0)
        CopyCellText(cell, std::to_string(row.TAG_PatientsAgeValue) + AgeUnitName(row.TAG_PatientsAgeUnit));
      break;
    case kExamColumnImages: cell.number = row.TAG_ImageNumber; break;
    case kExamColumnClips: cell.number = row.TAG_ClipNumber; break;
    case kExamColumnState:
      ClearTextBuffer(&row, cell.text, sizeof cell.text);
      // On any other archive the cell stays empty, whatever status the row carries.
      if (g_browsingSystemArchive) CopyCellText(cell, GetExamStateName(row.TAG_ExamStatus));
      break;
    case kExamColumnType: CopyCellText(cell, ExamTypeName(row.TAG_ExamType)); break;
    case kExamColumnDateTime:
      // Stored as values, not text; ExamListCellText does the formatting.
      cell.date = row.date;
      cell.time = row.time;
      break;
    case kExamColumnBackup:
      // The mark of a backed-up exam is character 25.
      CopyCellText(cell, row.TAG_IsBackedUp && g_browsingSystemArchive ? "\x19" : " ");
      break;
    default: break;
  }
}

const char* ExamTypeName(int32_t type) { return NameOfCode(kExamTypeNames, type); }

std::string ExamListCellText(const HStudyListColumn& cell) {
  switch (cell.kind) {
    case HStudyListColumn::kNumber: return std::to_string(cell.number);
    case HStudyListColumn::kDateTime: {
      // An invalid date gives an empty text even if the time is set.
      if (!cell.date.IsValid()) return "";
      char text[96];
      FormatYMDHMS(cell.date.GetYear(), cell.date.GetMonth(), cell.date.GetDay(), cell.time.GetHour(),
                   cell.time.GetMinute(), cell.time.GetSecond(), text, sizeof text);
      return text;
    }
    default: return cell.text;
  }
}

bool HPatientAgeDelegate::Paint(HPainter& painter, const HModelIndex& index, const HItemStyleOption& option) {
  // The only case that answers false. A cell with nothing to draw still counts as painted.
  if (!index.IsValid()) return false;
  painter.SetColor(0xFFFFFF);
  const HRect& r = option.itemRect;
  if (r.right - r.left < 2) return true;
  HVariant value;
  index.Data(ROLE_DISPLAY, value);
  if (value.IsEmpty()) return true;
  const char* text = value.ToString();
  if (!text || !*text) return true;
  HPainterFont* font = painter.GetFont();
  const int32_t x = r.left + 2;
  // Half of the spare height goes above the text: with top 100, bottom 130 and a line height of
  // 16, y is 100 + (30 - 16) / 2 = 107. Without a font the height counts as 0 and the text starts
  // at the middle, 115.
  const int32_t y = r.top + (r.bottom - r.top - (font ? font->GetLineHeight() : 0)) / 2;
  // The width runs from x, already two pixels in, so a cell 170 wide leaves 168 for the shortened
  // text.
  if (option.elideText)
    painter.DrawTextEllipsis(x, y, r.right - x, text);
  else
    painter.DrawText(x, y, text, static_cast<int32_t>(std::strlen(text)));
  return true;
}
