/*
 * Runs a modal, paged wizard in which the user names and builds a study, a measurement or a
 * calculation. The dialog passes child mails to the current page and Prev/Next clicks to a small
 * state machine, which picks the next step from a rule table or asks the page. A panel manager
 * owns the current page and the one data object that the pages share. Pages fill their controls
 * from that object on entry and write it back when left. Leaving the first page can replace the
 * object with one of another class, so the manager takes the pointer from the page again after
 * Leave. Nothing is committed until Finish has left and validated the last page.
 */
#include "zivudid/application/preset/application/meas/HMeasWizardDlg.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "zivudid/application/preset/application/meas/HMeasPresetTree.h"
#include "zivudid/application/preset/application/meas/HUnitListCell.h"
#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/model/HMeasDefs.h"
#include "zivudid/component/measure/model/HMeasIds.h"
#include "zivudid/component/measure/model/HMeasMethods.h"
#include "zivudid/component/measure/model/HMeasPoolDefEx.h"
#include "zivudid/component/measure/model/HMeasUnitDisplay.h"
#include "zivudid/component/measure/presets/wizard/HMeasWizardData.h"
#include "zivudid/component/measure/presets/wizard/HMeasPoolDefAccessor.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/HUnits.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HAbstractItemView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditCtrlVerifier.h"
#include "zivudid/framework/widgets/HEditText.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"

namespace {
// Unit id of an item that has no unit. The formula page gives such an item a plain, empty unit
// cell, and RowUnit returns this id when a row offers no unit choice.
constexpr int32_t kWizardNoUnit = 13000;

HLabel* WizardLabel(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                  const char* text) {
  HLabel* l = f->CreateLabel(parent, id, x, y, w, 23);
  l->SetText(Translate(text));
  l->Show();
  return l;
}

// A chars value of 0 leaves the control's own length limit in place; the focus value is its place
// in the tab order.
HEditText* WizardEdit(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                    uint16_t chars, int32_t focus) {
  HEditText* e = f->CreateEditText(parent, id, x, y, w, 23);
  if (chars) e->SetMaxLength(chars);
  e->SetFocusIndex(focus);
  e->Show();
  return e;
}

HButton* WizardButton(HCtrlAbstractFactory* f, HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t w,
                    int32_t h, const char* text, int32_t focus) {
  HButton* b = f->CreateButton(parent, id, x, y, w, h);
  b->SetText(Translate(text));
  b->SetFocusIndex(focus);
  b->Show();
  return b;
}

// A missing control or a null text becomes an empty string, so callers can trim and compare the
// result without a null test.
std::string WizardText(HEditText* edit) {
  const char* t = edit ? edit->GetText() : nullptr;
  return t ? t : "";
}

// Puts the caret behind the last character so that typing continues the text already there.
void WizardFocusAtEnd(HEditText* edit) {
  if (!edit) return;
  edit->SetFocus();
  edit->SetCaretPos(static_cast<int32_t>(WizardText(edit).size()));
}

std::string WizardShownName(const char* stored) { return stored ? StripNameMarker(stored) : std::string(); }

}  // namespace

// Returns true when the name is refused, and by then the warning has been shown. Callers must only
// stop, and not show a second message for the same fault.
bool MeasNameCharsRefused(const std::string& name) {
  char c = 0;
  if (!FindInvalidNameChar(name, c)) return false;
  ShowWarningBoxUi((std::string(Translate("Name contains invalid char:\n")) + c).c_str());
  return true;
}

// ------------------------------------------------------------- the frame

HMeasWizardPanel::HMeasWizardPanel(HObject* parent) : HPanelCtrl(parent, 0, 2, 30, 636, 450) {}

// Derived pages fill their controls first and call this last, so the page appears complete and the
// focus goes to a control that is already loaded.
void HMeasWizardPanel::Enter() {
  Show();
  FocusFirst();
}

// Takes ownership of the object and deletes the one held before. Passing the same pointer again
// changes nothing, which keeps the object from being deleted while still in use. A page keeps its
// own copy of the pointer, so set the data before a page is shown.
void HMeasWizardPanelMng::SetData(HMeasWizardDataInterface* data) {
  if (data == m_data) return;
  delete m_data;
  m_data = data;
}

// Swaps the pages while carrying the data across. Leave has to come before GetData, because
// leaving the select page may delete the data object and put another in its place; the pointer
// held until then would dangle. A step without a page leaves m_panel null and returns null.
HMeasWizardPanel* HMeasWizardPanelMng::ShowPanel(int32_t step) {
  if (m_panel) {
    m_panel->Leave();
    m_data = m_panel->GetData();
    delete m_panel;
    m_panel = nullptr;
  }
  m_panel = CreatePanel(m_parent, step, m_data);
  if (m_panel) m_panel->Enter();
  return m_panel;
}

// The casts make sure that a page gets the data class it works on. With the second radio ticked,
// for example, leaving the select page installs an HMeasWizardMeasDataInterface, and the MEAS step
// can then build its page. A mismatch, or a step such as FINISH, gives null.
HMeasWizardPanel* HMeasWizardPanelMng::CreatePanel(HObject* parent, int32_t step, HMeasWizardDataInterface* data) {
  switch (step) {
    case MEAS_WIZARD_SELECT: return new HMeasWizardSelectPanel(parent, data);
    case MEAS_WIZARD_MEAS:
      if (dynamic_cast<HMeasWizardMeasDataInterface*>(data)) return new HMeasWizardAddMeasPanel(parent, data);
      return nullptr;
    case MEAS_WIZARD_CALC:
      if (dynamic_cast<HMeasWizardCalcDataInterface*>(data)) return new HMeasWizardAddCalcPanel(parent, data);
      return nullptr;
    case MEAS_WIZARD_CALC_SEQ:
      if (dynamic_cast<HMeasWizardCalcDataInterface*>(data)) return new HMeasWizardAddCalcSeqPanel(parent, data);
      return nullptr;
    default: return nullptr;
  }
}

// Stores the page's input but keeps the page alive, so that Finish can still validate it
// afterwards. The data pointer is fetched again for the same reason as in ShowPanel.
void HMeasWizardPanelMng::LeavePanel() {
  if (!m_panel) return;
  m_panel->Leave();
  m_data = m_panel->GetData();
}

bool HMeasWizardPanelMng::ValidatePanel() { return m_panel && m_panel->Validate(); }

// Deletes page and data without calling Leave, so input that was not saved before is dropped.
void HMeasWizardPanelMng::Clear() {
  delete m_panel;
  m_panel = nullptr;
  delete m_data;
  m_data = nullptr;
}

HMeasWizardState::HMeasWizardState() {
  // Each row is a step followed by its next and its previous step. ASK_PAGE as next leaves the
  // choice to the page, and NONE as previous means that there is no way back. The calculation path
  // therefore runs SELECT, CALC, CALC_SEQ, FINISH, and the measurement path SELECT, MEAS, FINISH.
  const std::pair<int32_t, TransferRule> rows[] = {
      {MEAS_WIZARD_NONE, {MEAS_WIZARD_SELECT, MEAS_WIZARD_ASK_PAGE}},
      {MEAS_WIZARD_SELECT, {MEAS_WIZARD_ASK_PAGE, MEAS_WIZARD_NONE}},
      {MEAS_WIZARD_MEAS, {MEAS_WIZARD_FINISH, MEAS_WIZARD_SELECT}},
      {MEAS_WIZARD_CALC, {MEAS_WIZARD_CALC_SEQ, MEAS_WIZARD_SELECT}},
      {MEAS_WIZARD_CALC_SEQ, {MEAS_WIZARD_FINISH, MEAS_WIZARD_CALC}},
  };
  for (const auto& [step, rule] : rows) m_rules.emplace(step, rule);
}

// A step without a row gets ASK_PAGE in both directions instead of a failed lookup.
HMeasWizardState::TransferRule HMeasWizardState::GetRule() const {
  auto it = m_rules.find(m_current);
  return it == m_rules.end() ? TransferRule{MEAS_WIZARD_ASK_PAGE, MEAS_WIZARD_ASK_PAGE} : it->second;
}

// Turns ASK_PAGE into a real step by asking the current page: on the select page with the third
// radio ticked the result is MEAS_WIZARD_CALC. The result stays ASK_PAGE if there is no page or
// the page has no answer yet.
int32_t HMeasWizardState::ResolvedNext() const {
  const int32_t next = GetRule().next;
  if (next != MEAS_WIZARD_ASK_PAGE) return next;
  return m_mng && m_mng->GetPanel() ? m_mng->GetPanel()->GetNextStep() : MEAS_WIZARD_ASK_PAGE;
}

// The data object names the opening step, so a wizard can start past the select page. Without data
// it opens there.
void HMeasWizardState::Start() {
  const HMeasWizardDataInterface* data = m_mng ? m_mng->GetData() : nullptr;
  m_current = data ? data->firstStep : MEAS_WIZARD_SELECT;
  if (m_mng) m_mng->ShowPanel(m_current);
}

// A page that fails validation stays open with its input.
void HMeasWizardState::Next() {
  if (!m_mng || !m_mng->ValidatePanel()) return;
  // The next step must be worked out before ShowPanel, which destroys the page that is being
  // asked.
  m_current = ResolvedNext();
  m_mng->ShowPanel(m_current);
}

// Going back needs no valid input, but ShowPanel still calls Leave on the page, so half-entered
// values can reach the data object.
void HMeasWizardState::Prev() {
  if (!m_mng) return;
  m_current = GetRule().previous;
  m_mng->ShowPanel(m_current);
}

// Leaves the page first so that its input is in the data object, then validates once more and
// commits. The page is still alive during the check because LeavePanel does not delete it.
void HMeasWizardState::Finish() {
  if (!m_mng) return;
  m_mng->LeavePanel();
  if (m_mng->ValidatePanel() && m_mng->GetData()) m_mng->GetData()->Commit();
}

// Only tells the data object to undo its work; the object itself is deleted later, when the
// dialog's destructor clears the manager.
void HMeasWizardState::Cancel() {
  if (m_mng && m_mng->GetData()) m_mng->GetData()->OnWizardCancel();
}

// The select page can complete the wizard only when its choice leads straight to FINISH, which is
// the study radio. The formula page can complete without a visit to the sequence page.
bool HMeasWizardState::CanComplete() const {
  if (m_current == MEAS_WIZARD_MEAS || m_current == MEAS_WIZARD_CALC || m_current == MEAS_WIZARD_CALC_SEQ) return true;
  return m_current == MEAS_WIZARD_SELECT && ResolvedNext() == MEAS_WIZARD_FINISH;
}

// When the next step is FINISH, that is the job of the Complete button, so Next is off. The data
// object can also end the run earlier through lastStep.
bool HMeasWizardState::CanNext() const {
  const HMeasWizardDataInterface* data = m_mng ? m_mng->GetData() : nullptr;
  if (ResolvedNext() == MEAS_WIZARD_FINISH) return false;
  return !(data && m_current == data->lastStep);
}

// The step the data object started on has no way back, even if the rule table names one. A run
// that opens on the formula page can therefore not reach the select page.
bool HMeasWizardState::CanPrev() const {
  const HMeasWizardDataInterface* data = m_mng ? m_mng->GetData() : nullptr;
  return GetRule().previous != MEAS_WIZARD_NONE && !(data && m_current == data->firstStep);
}

// Runs a wizard of its own for one calculated item and returns the item's id, or -1 if the user
// cancels or the pool does not know the id. The dialog takes ownership of data and deletes it when
// it goes out of scope, so callers must not use data after this call.
int32_t RunCalcItemWizard(HObject* parent, HMeasWizardCalcDataInterfaceForAddItem* data) {
  constexpr int32_t kWidth = 800, kHeight = 600;
  int32_t made = -1;
  // Centres an 800 by 600 box on a 1368 by 768 screen, which gives x = 284 and y = 84. The
  // constructor replaces the width and height passed here with its own.
  HMeasWizardMainDlg wizard(parent, 0, (1368 - kWidth) / 2, (768 - kHeight) / 2, 1368, 768 - Layout("MUF_FOOTER_HEIGHT"),
                            data);
  // The id is read while the dialog still exists, since the data object goes away with it.
  if (wizard.DoModal() == DIALOG_OK && wizard.GetData()) made = wizard.GetData()->resultItemId;
  return made >= 0 && HMeasPoolDefEx::GetInstance()->FindItemDef(made) ? made : -1;
}

HMeasWizardMainDlg::HMeasWizardMainDlg(HObject* parent, int32_t, int32_t x, int32_t y, int32_t width, int32_t height,
                                       HMeasWizardDataInterface* data)
    : HBaseDialog(parent, 0, x, y, width, height, GetDialogFactory(0)), m_mng(this) {
  SetWidth(kWidth);
  SetHeight(kHeight);
  SetTitle(Translate("Measurement Custom Wizard"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id;
    const char* text;
    int32_t x;
  } buttons[] = {{kPrev, "Prev", 240}, {kNext, "Next#01", 370}, {kComplete, "Complete", 500}, {kCancel, "Cancel", 626}};
  int32_t focus = 1;
  for (const auto& b : buttons) {
    // The focus index runs from 1 to 4 and the button slots from 0 to 3, hence the offset of one.
    m_buttons[focus - 1] = WizardButton(f, this, b.id, b.x, 560, 113, 38, b.text, focus);
    ++focus;
  }
  // The data must be set before Start, which reads its firstStep, and the buttons must exist
  // before UpdateButtons and before a page can send notifications, because GetButton's result is
  // used there without a null test.
  m_mng.SetData(data);
  m_state.SetPanelMng(&m_mng);
  m_state.Start();
  UpdateButtons();
}

// The pages go before the data object they point at.
HMeasWizardMainDlg::~HMeasWizardMainDlg() { m_mng.Clear(); }

HButton* HMeasWizardMainDlg::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b && b->GetObjectId() == id) return b;
  return nullptr;
}

void HMeasWizardMainDlg::UpdateButtons() {
  GetButton(kComplete)->SetEnabled(m_state.CanComplete());
  GetButton(kNext)->SetEnabled(m_state.CanNext());
  GetButton(kPrev)->SetEnabled(m_state.CanPrev());
}

// The page sees each mail first, including clicks on the dialog's own buttons, and its return
// value is not used. Prev and Next end here; other mails, such as those of Complete and Cancel, go
// on to the base dialog.
void HMeasWizardMainDlg::OnChildMail(HChildMessage& r) {
  if (HMeasWizardPanel* panel = m_mng.GetPanel()) panel->OnWizardMail(r);
  if (r.mailId == WN_CLICK && (r.senderId == kNext || r.senderId == kPrev)) {
    // The step is asked again whether the move is allowed, so a click mail alone cannot push the
    // wizard past its first or last step.
    if (r.senderId == kNext ? m_state.CanNext() : m_state.CanPrev()) {
      if (r.senderId == kNext)
        m_state.Next();
      else
        m_state.Prev();
      UpdateButtons();
    }
    return;
  }
  HBaseDialog::OnChildMail(r);
}

// The select page sends the position of its ticked radio in data. Position 1 is the study, which
// needs no further page, so Complete is enabled for 1 and disabled for 2 or 3. UpdateButtons runs
// first because it also sets Complete, and the value sent must win.
void HMeasWizardMainDlg::OnChildNotify(HChildMessage& r) {
  if (r.mailId == MEAS_WIZARD_MAIL_CAN_FINISH) {
    UpdateButtons();
    GetButton(kComplete)->SetEnabled(r.data == 1);
    return;
  }
  HBaseDialog::OnChildNotify(r);
}

void HMeasWizardMainDlg::OnOK() {
  // The dialog's OK mail reaches here while "Complete" is disabled too: the
  // run is not finished then with what the page holds so far.
  if (!m_state.CanComplete() || !m_mng.ValidatePanel()) return;
  // The data object may ask the user here. Declining keeps the wizard open, and since Finish has
  // not run yet nothing has been committed.
  if (m_mng.GetData() && !m_mng.GetData()->ConfirmComplete()) return;
  m_state.Finish();
  HBaseDialog::OnOK();
}

// The data object undoes its work before the base class closes the dialog.
void HMeasWizardMainDlg::OnCancel() {
  m_state.Cancel();
  HBaseDialog::OnCancel();
}

// -------------------------------------------------------- the select page

namespace {
// What the select page's radios make, by their position.
HMeasWizardDataInterface* MakeWizardDataOfKind(int32_t kind) {
  // Position 2 is the measurement and 3 the calculation. The study at position 1, and a missing
  // choice, use the base class.
  switch (kind) {
    case 2: return new HMeasWizardMeasDataInterface;
    case 3: return new HMeasWizardCalcDataInterface;
    default: return new HMeasWizardDataInterface;
  }
}
}  // namespace

HMeasWizardSelectPanel::HMeasWizardSelectPanel(HObject* parent, HMeasWizardDataInterface* data)
    : HMeasWizardPanel(parent), m_data(data) {
  SetWidth(780);
  SetHeight(500);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_name = WizardEdit(f, this, kName, 120, 60, 281, kNameChars, 1);
  WizardLabel(f, this, 0x8001, 20, 60, 91, "Name#04");
  m_type = f->CreateGroupBox(this, kType, 10, 170, 761, 311);
  m_type->SetText(Translate("Type#01"));
  const struct {
    int32_t id, y, w;
    const char* text;
  } radios[] = {{kStudy, 40, 451, "Add Study"}, {kMeas, 130, 461, "Add Meas"}, {kCalc, 220, 471, "Add Calc"}};
  for (int32_t i = 0; i < 3; ++i) {
    // The radios are created in the order study, measurement, calculation. GetNextStep, Leave and
    // the dialog rely on the checked index counting them as 1, 2 and 3, so the order must not
    // change alone. Their focus indices 3 to 5 follow the name (1) and the region (2).
    HRadioButton* r = f->CreateRadioButton(m_type, radios[i].id, 30, radios[i].y, radios[i].w, 23);
    r->SetText(Translate(radios[i].text));
    r->SetFocusIndex(3 + i);
    r->Show();
    m_radios[i] = r;
  }
  WizardLabel(f, m_type, 0x8006, 60, 80, 571,
            "A Stuy is a pack that includes a group of measurements and calculations");
  WizardLabel(f, m_type, 0x8007, 60, 260, 691,
            "A calculation is a formula that uses some parameters to calculate a result");
  WizardLabel(f, m_type, 0x8008, 60, 170, 681, "A Measurement is a caliper that measures distance, area, velocity, etc.");
  m_type->Show();
  WizardLabel(f, this, 0x8009, 20, 20, 741, "Wizard step 1");
  m_region = f->CreateComboBox(this, kRegion, 120, 110, 281, 23);
  m_region->SetFocusIndex(2);
  m_region->Show();
  WizardLabel(f, this, 0x800B, 20, 110, 91, "AppRegion");
  // Every built-in package the pool holds, but the general one.
  std::vector<std::pair<std::string, int32_t>> packages;
  HMeasPresetTreeBinding::CollectSourcePackages(packages);
  // The package id is stored as item data, so the region is read back by id and does not depend on
  // the translated text. Packages that the definition manager does not know are left out.
  for (const auto& [text, id] : packages)
    if (id != 1 && HMeasDefManagerEx::Instance().FindPackDef(id))
      m_region->InsertItem(Translate(text.c_str()), -1, id, nullptr, 0);
}

bool HMeasWizardSelectPanel::OnWizardMail(HChildMessage& r) {
  // The focus is set once more on the first mail that arrives, and the flag then keeps later mails
  // from pulling the focus back to the name.
  if (m_focusPending) {
    FocusFirst();
    m_focusPending = false;
  }
  if (r.mailId == WN_GROUP_CHANGED && r.senderId == kType)
    NotifyParentData(MEAS_WIZARD_MAIL_CAN_FINISH, m_type->GetCheckedIndex());
  return true;
}

// Translates the ticked radio into a step for ResolvedNext. A study is finished right here; with
// no radio ticked the answer stays open.
int32_t HMeasWizardSelectPanel::GetNextStep() {
  switch (m_type->GetCheckedIndex()) {
    case 1: return MEAS_WIZARD_FINISH;
    case 2: return MEAS_WIZARD_MEAS;
    case 3: return MEAS_WIZARD_CALC;
    default: return MEAS_WIZARD_ASK_PAGE;
  }
}

// What counts as a duplicate depends on the choice: a study is compared with the study names,
// while a measurement or calculation must differ from both items and operations. The -1 says that
// no existing item is to be left out of the comparison, since the new one is not in the pool yet.
bool HMeasWizardSelectPanel::Validate() {
  const std::string name = TrimBlanks(WizardText(m_name));
  const char* refusal = nullptr;
  if (name.empty()) {
    refusal = "Name can not be blank";
  } else if (MeasNameCharsRefused(name)) {
    FocusFirst();
    return false;
  } else if (m_type->GetCheckedIndex() == 1 ? m_data && m_data->StudyNameExists(name)
                                            : ItemNameExists(name, -1) || OpNameExists(name, -1)) {
    refusal = "Name has existed";
  }
  if (!refusal) return true;
  ShowWarningBoxUi(Translate(refusal));
  FocusFirst();
  return false;
}

// Without a selected row the region id from before is kept, while the stored row index becomes -1.
void HMeasWizardSelectPanel::SaveToData() {
  if (!m_data) return;
  const int16_t row = m_region->GetCurSel();
  if (row >= 0) m_data->appRegion = m_region->GetItemData(row);
  m_data->appRegionIndex = row;
  m_data->name = TrimBlanks(WizardText(m_name));
}

void HMeasWizardSelectPanel::FocusFirst() { WizardFocusAtEnd(m_name); }

void HMeasWizardSelectPanel::Enter() {
  if (!m_data) m_data = new HMeasWizardDataInterface;
  m_name->SetText(m_data->name.c_str());
  m_type->SetCheckedIndex(m_data->GetKind());
  // The first package is preselected when the stored region is not in the list; with an empty list
  // nothing is selected.
  int16_t chosen = m_region->GetCount() > 0 ? 0 : -1;
  for (int16_t i = 0; i < m_region->GetCount(); ++i)
    if (m_region->GetItemData(i) == m_data->appRegion) {
      chosen = i;
      break;
    }
  if (chosen >= 0) m_region->SetCurSel(chosen);
  HMeasWizardPanel::Enter();
}

// Saves the page and, if the user picked another kind, exchanges the data object for one of the
// matching class. After an exchange the old object is gone, so whoever called Leave must fetch the
// pointer with GetData.
void HMeasWizardSelectPanel::Leave() {
  if (!m_data) return;
  // Kind and region are noted before SaveToData overwrites them; otherwise the changes below could
  // not be detected.
  const int32_t oldKind = m_data->GetKind();
  const int32_t oldPackage = m_data->appRegion;
  SaveToData();
  const int32_t kind = m_type->GetCheckedIndex();
  if (kind >= 1 && kind != oldKind) {
    HMeasWizardDataInterface* replacement = MakeWizardDataOfKind(kind);
    // SaveToData has already run, so the name and region just entered move to the new object.
    replacement->CopyHeaderFrom(*m_data);
    if (auto* calc = dynamic_cast<HMeasWizardCalcDataInterface*>(replacement)) calc->BuildCandidateItems(nullptr);
    // A measurement's result items would stay in the pool with nothing to
    // own them.
    m_data->OnWizardCancel();
    delete m_data;
    m_data = replacement;
  }
  // Content gathered for one package does not fit another, so changing the region, say from id 7
  // to id 3, resets the object even if its kind stayed the same.
  if (m_data->appRegion != oldPackage) m_data->Reset();
}

// --------------------------------------------------- the measurement page

namespace {
// One tool with up to four default results. The count is needed because 0 is a valid result code,
// so unused slots could not be told from real entries.
struct WizardToolType {
  int32_t code;
  int32_t defaults[4];
  int32_t defaultCount;
};
// The caliper tools a user measurement is made with, and the results each
// shows unless the user chooses otherwise.
constexpr WizardToolType kWizardToolTypes[] = {
    {19, {36, 37, 40}, 3}, {2, {4}, 1},          {44, {10}, 1},     {20, {28}, 1},        {15, {0, 1}, 2},
    {65, {41, 42}, 2},     {21, {31}, 1},        {38, {15}, 1},     {1, {15}, 1},         {8, {15}, 1},
    {11, {21}, 1},         {12, {0, 1, 2, 3}, 4}, {24, {33, 34, 30}, 3}, {10, {15, 19, 20}, 3}, {9, {19}, 1},
    {46, {15}, 1},         {18, {32}, 1},
};
// Results with this meaning get no row and no pool item.
constexpr int32_t kWizardSkippedMeaning = 12;
// Meanings with rules of their own on the trace tool: the first excludes the other results, the
// second raises the derived method, and the third may be combined with anything.
constexpr int32_t kWizardPV = 70, kWizardMD = 43, kWizardTraceAngle = 69;
// The meaning of a result the user calculates from the others.
constexpr int32_t kWizardUserCalcMeaning = 255;

// The methods a tool type (or the trace's derived method) is measured with.
std::vector<int32_t> WizardMethodsOf(int32_t code) {
  // A code without alternatives is its own single method, so the method list still has an entry
  // for it.
  if (!HasMethodAlternatives(code)) return {code};
  std::vector<int32_t> methods;
  ListMethodAlternatives(code, methods);
  return methods;
}

// The kinds 1, 3 and 7 are nested bit masks, so combining them with OR yields the most demanding
// one: 1 | 3 is 3, and 3 | 7 is 7. A meaning that returns 0 has no influence on the method.
int32_t WizardTraceKind(int32_t meaning) {
  switch (meaning) {
    case 70: case 41: case 42: case 43: case 45: return 1;
    case 50: case 51: case 53: case 255: return 3;
    case 44: case 46: case 47: case 48: case 49: case 52: case 21: case 54: case 55: return 7;
    default: return 0;
  }
}
}  // namespace

// A tool that is not in the table has no defaults, so its results all start unticked.
bool HMeasWizardAddMeasPanel::IsDefaultResult(int32_t meaning, int32_t toolType) {
  for (const WizardToolType& t : kWizardToolTypes)
    if (t.code == toolType) {
      for (int32_t i = 0; i < t.defaultCount; ++i)
        if (t.defaults[i] == meaning) return true;
      return false;
    }
  return false;
}

// Combines the kinds of the ticked results into one method code. Two results of kind 1 need more
// than one alone: {70} stays at 1 and gives 18, while {70, 41} gives 1 | 1 | 2 = 3 and so 43. If
// one of the pair is kWizardMD, as in {41, 43}, the kind is raised to 7 and gives 66. An empty
// list gives 18.
int32_t HMeasWizardAddMeasPanel::DeriveTraceMethodCode(const std::vector<int32_t>& meanings) {
  int32_t kind = 1, singles = 0;
  bool md = false;
  for (int32_t m : meanings) {
    const int32_t k = WizardTraceKind(m);
    md = md || m == kWizardMD;
    if (k == 0) continue;
    // The count stops at 2 because it is OR-ed into the kind; a count of 4 would set the bit that
    // belongs to kind 7.
    if (k == 1 && singles < 2) ++singles;
    kind = kind < 4 ? (kind | k | singles) : 7;
  }
  if (kind < 4 && singles == 2 && md) kind = 7;
  switch (kind) {
    case 1: return 18;
    case 3: return 43;
    case 7: return 66;
    default: return 18;
  }
}

HMeasWizardAddMeasPanel::HMeasWizardAddMeasPanel(HObject* parent, HMeasWizardDataInterface* data)
    : HMeasWizardPanel(parent), m_data(dynamic_cast<HMeasWizardMeasDataInterface*>(data)) {
  SetWidth(780);
  SetHeight(500);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  WizardLabel(f, this, 0x8000, 60, 10, 591, "Step2: Set the tool type and related results for the measure operations");
  m_buttons.push_back(WizardButton(f, this, kUp, 500, 390, 113, 38, "Move Up", 11));
  m_buttons.push_back(WizardButton(f, this, kDown, 500, 435, 113, 38, "Move Down", 12));
  m_name = WizardEdit(f, this, kName, 200, 60, 201, 0, 1);
  m_toolType = f->CreateComboBox(this, kToolType, 200, 110, 201, 23);
  m_toolType->SetFocusIndex(3);
  m_toolType->Show();
  m_results = f->CreateListView(this, kResults, 60, 240, 341, 231);
  m_results->SetFocusIndex(7);
  m_results->Show();
  WizardLabel(f, this, 0x8006, 60, 110, 121, "Tool Type");
  WizardLabel(f, this, 0x8007, 60, 200, 141, "Measure Result");
  m_method = f->CreateComboBox(this, kMethod, 200, 160, 201, 23);
  m_method->SetFocusIndex(5);
  m_method->Show();
  WizardLabel(f, this, 0x8009, 60, 160, 121, "Meas Method");
  m_buttons.push_back(WizardButton(f, this, kAdd, 500, 240, 113, 38, "Add", 8));
  m_buttons.push_back(WizardButton(f, this, kModify, 500, 330, 113, 38, "Modify", 10));
  m_buttons.push_back(WizardButton(f, this, kDelete, 500, 285, 113, 38, "Delete", 9));
  const struct {
    int32_t id, y, w;
    const char* text;
    int32_t focus;
  } boxes[] = {{kMultiFetus, 70, 191, "Has Multi-Fetus", 2},
               {kLeftRight, 110, 191, "Has Left-Right", 4},
               {kProxMidDist, 150, 181, "Has Prox-Mid-Dist", 6}};
  for (const auto& b : boxes) {
    HCheckBox* box = f->CreateCheckBox(this, b.id, 500, b.y, b.w, 23);
    box->SetText(Translate(b.text));
    box->SetFocusIndex(b.focus);
    box->Show();
    m_boxes.push_back(box);
  }
  WizardLabel(f, this, 0x8010, 60, 60, 121, "Name#04");
  // Has to follow the creation of the buttons, the list and the boxes, all of which it uses
  // without a null test.
  UpdateResultButtons();
  // The name is entered on the select page and is only shown here.
  m_name->SetEnabled(false);
}

HMeasWizardDataInterface* HMeasWizardAddMeasPanel::GetData() { return m_data; }

HButton* HMeasWizardAddMeasPanel::GetButton(int32_t id) const {
  for (HButton* b : m_buttons)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

HCheckBox* HMeasWizardAddMeasPanel::GetBox(int32_t id) const {
  for (HCheckBox* b : m_boxes)
    if (b->GetObjectId() == id) return b;
  return nullptr;
}

// The method code is kept as item data of the combo row; -1 means that no tool is selected.
int32_t HMeasWizardAddMeasPanel::ToolCode() const {
  const int16_t row = m_toolType->GetCurSel();
  return row >= 0 ? m_toolType->GetItemData(row) : -1;
}

// The row carries its index into m_data->results, not its own position, so the link holds when
// rows are moved. Column 0 is the editable name and column 1 the tick box; a position of -1 asks
// for no particular place.
void HMeasWizardAddMeasPanel::AddResultRow(int32_t index, const std::string& name, bool checked, int32_t position) {
  auto* row = new HListItem(name.c_str());
  row->SetOwner(m_results);
  auto* text = new HEditTextListCell(row, kResultNameChars);
  text->SetText(name.c_str());
  row->AddCell(text);
  row->AddCell(new HCheckBoxListCell(row, checked, ""));
  row->SetUserData(index);
  m_results->InsertItem(row, position);
}

// Names are cut to the length the pages allow, so comparing, saving and committing a row all work
// on the same text. A missing text counts as empty.
std::string HMeasWizardAddMeasPanel::RowName(int32_t row) const {
  const char* t = m_results->GetItemText(0, row);
  return std::string(t ? t : "").substr(0, kResultNameChars);
}

bool HMeasWizardAddMeasPanel::IsChecked(int32_t row) const {
  auto* box = dynamic_cast<HCheckBoxListCell*>(m_results->GetCell(1, row));
  return box && box->IsChecked();
}

// Goes from the row to its result entry, from there to the pool item id, and then to the meaning.
// Returns -1 if a link is missing, which the trace rules treat as a result without influence.
int32_t HMeasWizardAddMeasPanel::MeaningOfRow(int32_t row) const {
  const auto index = static_cast<size_t>(m_results->GetItemData(row));
  if (index >= m_data->results.size()) return -1;
  auto it = m_meanings.find(m_data->results[index].itemId);
  return it == m_meanings.end() ? -1 : it->second;
}

// Creates one pool item for each result the tool's method offers, at once and not on commit. That
// is why cancelling, changing the tool and saving all have to take unwanted items out of the pool
// again.
void HMeasWizardAddMeasPanel::BuildResults() {
  const int32_t code = ToolCode();
  const MeasMethodRow* method = FindMeasMethod(code);
  if (!method) return;
  int32_t chosenRows = 0;
  for (int32_t i = 0; i < method->resultCount && i < kMeasMethodResultSlots; ++i) {
    const MeasMethodResult& r = method->results[i];
    if (r.meaning == kWizardSkippedMeaning) continue;
    const std::string name = m_data->name + "." + Translate(r.label ? r.label : "");
    const int32_t id = HMeasGlobalIdGenerator::GetInstance()->NextId(9);
    auto* item = new HMeasItemDefCustomEx(id, "", r.unit, -1);
    item->SetName(name.c_str());
    item->SetProperty(1, m_data->appRegion);
    // The pool owns the item only if it accepts it; a refused item is deleted here and gets
    // neither an entry nor a row.
    if (!HMeasPoolDefEx::GetInstance()->AddItemDef(item)) {
      delete item;
      continue;
    }
    HMeasWizardMeasDataInterface::ResultItem result;
    result.resultCode = r.meaning;
    result.name = name;
    result.enabled = IsDefaultResult(r.meaning, code);
    result.itemId = id;
    m_data->results.push_back(result);
    m_meanings[id] = r.meaning;
    const auto index = static_cast<int32_t>(m_data->results.size() - 1);
    // Default results are inserted at rows 0, 1, 2 and so on, ahead of the unticked ones. The
    // index still points at the entry just appended, so row order and entry order may differ.
    AddResultRow(index, name, result.enabled, result.enabled ? chosenRows++ : -1);
  }
}

// Builds the list on entry. An empty result list is created from the tool; an existing one is
// shown again with its ticks. Since the measurement may have a new name, the part of a result name
// before its first dot is replaced: with the name now "B", "A.Vel" becomes "B.Vel". Names without
// a dot stay as they are.
void HMeasWizardAddMeasPanel::RebuildResults() {
  const int16_t widths[] = {205, 100};
  const char* titles[] = {Translate("Result"), Translate("Choose")};
  m_results->SetSortable(true);
  m_results->SetHeaderTitles(2, widths, titles);
  m_results->DeleteAllItems();
  m_meanings.clear();
  if (m_data->results.empty()) {
    BuildResults();
  } else {
    int32_t chosenRows = 0;
    for (size_t i = 0; i < m_data->results.size(); ++i) {
      HMeasWizardMeasDataInterface::ResultItem& r = m_data->results[i];
      HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(r.itemId);
      // An item that has left the pool gets no row; its entry is dropped at the next SaveToData,
      // which keeps only entries that have a row.
      if (!def) continue;
      // The measurement may have been renamed on the first page.
      if (const size_t dot = r.name.find('.'); dot != std::string::npos) r.name = m_data->name + r.name.substr(dot);
      if (auto* measured = dynamic_cast<HMeasItemDefCustomEx*>(def))
        measured->SetName(r.name.c_str());
      else if (auto* calculated = dynamic_cast<HCalcItemDefCustomEx*>(def))
        calculated->SetName(r.name.c_str());
      AddResultRow(static_cast<int32_t>(i), r.name, r.enabled, r.enabled ? chosenRows++ : -1);
      m_meanings[r.itemId] = r.resultCode;
    }
  }
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
}

// Starts over for a newly chosen tool; edited names, ticks and calculations added by the user are
// lost. Rollback is called while the result entries still name their items, so it must stay ahead
// of the clear.
void HMeasWizardAddMeasPanel::RecreateResults() {
  m_data->Rollback();
  m_results->DeleteAllItems();
  m_meanings.clear();
  m_data->results.clear();
  BuildResults();
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
}

int32_t HMeasWizardAddMeasPanel::DeriveTraceMethod() const {
  std::vector<int32_t> meanings;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
    if (IsChecked(r)) meanings.push_back(MeaningOfRow(r));
  return DeriveTraceMethodCode(meanings);
}

// Only fills the list. The caller selects a row: the first one after a change, or the saved one
// when the page is entered.
void HMeasWizardAddMeasPanel::FillMethods(int32_t code) {
  m_method->DeleteAllItems();
  for (int32_t m : WizardMethodsOf(code)) m_method->InsertItem(GetMeasMethodName(m), -1, m, nullptr, 0);
}

void HMeasWizardAddMeasPanel::RefreshMethods() {
  const int32_t code = ToolCode();
  FillMethods(code == kTraceTool ? DeriveTraceMethod() : code);
  if (m_method->GetCount() > 0) m_method->SetCurSel(0);
}

void HMeasWizardAddMeasPanel::FillToolTypes() {
  // The language written in GBK lists the same tools in an order of its own.
  constexpr int32_t kGbkLanguage = 13;
  constexpr int32_t kGbkOrder[] = {20, 65, 19, 2, 38, 1, 8, 44, 46, 12, 24, 21, 9, 15, 18, 10, 11};
  // The loop uses one index for both tables, so a tool added to one must be added to the other.
  static_assert(std::size(kGbkOrder) == std::size(kWizardToolTypes));
  HMeasPresetInfoAccessor* presets = GetMeasPresetInfoAccessorHolder().Get();
  const bool gbk = presets && presets->GetLanguage() == kGbkLanguage;
  for (size_t i = 0; i < std::size(kWizardToolTypes); ++i) {
    const int32_t code = gbk ? kGbkOrder[i] : kWizardToolTypes[i].code;
    m_toolType->InsertItem(GetMeasMethodName(code), -1, code, nullptr, 0);
  }
  // The stored value is a row number, so it is limited to the last row: with 17 tools, a stored 20
  // selects row 16.
  m_toolType->SetCurSel(static_cast<int16_t>(std::min<int32_t>(m_data->toolTypeIndex, m_toolType->GetCount() - 1)));
}

// The order of the steps matters. The tool list comes first because RebuildResults asks for the
// selected tool, and the results come before the methods because the trace tool derives its method
// from the ticked rows.
void HMeasWizardAddMeasPanel::LoadFromData() {
  m_name->SetText(m_data->name.c_str());
  FillToolTypes();
  RebuildResults();
  const int32_t code = ToolCode();
  FillMethods(code == kTraceTool ? DeriveTraceMethod() : code);
  if (m_method->GetCount() > 0)
    m_method->SetCurSel(static_cast<int16_t>(std::min<int32_t>(m_data->methodIndex, m_method->GetCount() - 1)));
  GetBox(kMultiFetus)->SetCheck(m_data->hasMultiFetus);
  GetBox(kLeftRight)->SetCheck(m_data->hasLeftRight);
  GetBox(kProxMidDist)->SetCheck(m_data->hasProxMidDist);
  UpdateResultButtons();
}

void HMeasWizardAddMeasPanel::Enter() {
  if (m_data) LoadFromData();
  HMeasWizardPanel::Enter();
}

// Makes the list on screen the stored state: names, ticks and row order replace the old entries.
// Rows that point at entries 2 and 0, for example, give a new list of old entry 2 followed by old
// entry 0.
void HMeasWizardAddMeasPanel::SaveToData() {
  if (!m_data) return;
  m_data->toolTypeIndex = m_toolType->GetCurSel();
  m_data->methodIndex = m_method->GetCurSel();
  m_data->toolType = ToolCode();
  // Without a selected method the tool's own code is stored as the method.
  m_data->methodCode = m_method->GetCurSel() >= 0 ? m_method->GetItemData(m_method->GetCurSel()) : m_data->toolType;
  m_data->hasMultiFetus = GetBox(kMultiFetus)->GetCheck();
  m_data->hasLeftRight = GetBox(kLeftRight)->GetCheck();
  m_data->hasProxMidDist = GetBox(kProxMidDist)->GetCheck();
  std::vector<HMeasWizardMeasDataInterface::ResultItem> shown;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    const auto index = static_cast<size_t>(m_results->GetItemData(r));
    if (index >= m_data->results.size()) continue;
    HMeasWizardMeasDataInterface::ResultItem item = m_data->results[index];
    item.name = RowName(r);
    item.enabled = IsChecked(r);
    shown.push_back(item);
    // The row must point at its place in the new list, because the old one is replaced at the end
    // and the page may still be validated after this.
    m_results->SetItemValue(r, static_cast<intptr_t>(shown.size() - 1));
  }
  // Rows no longer shown take their items out of the pool with them.
  for (const auto& old : m_data->results) {
    bool kept = false;
    for (const auto& s : shown) kept = kept || s.itemId == old.itemId;
    // An id of -1 marks an item that DeleteResult has already removed, so it is passed over.
    if (!kept && old.itemId >= 0) HMeasPoolDefEx::GetInstance()->RemoveItemDef(old.itemId);
  }
  m_data->results = std::move(shown);
}

// Checks the rows against each other first and against the pool second, and finally asks for at
// least one ticked result, so an empty list is refused too.
bool HMeasWizardAddMeasPanel::Validate() {
  if (!m_data) return false;
  const int32_t count = m_results->GetItemCount();
  // A null text means that the warning has already been shown, and a row of -1 leaves the
  // selection alone. It returns false so that a check can end with it.
  auto refuse = [&](const char* text, int32_t row) {
    if (text) ShowWarningBoxUi(Translate(text));
    if (row >= 0) {
      m_results->SetFocus();
      m_results->SelectAllItems(false);
      m_results->SetCurSel(row, true);
    }
    return false;
  };
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = RowName(i);
    if (TrimBlanks(name).empty()) return refuse("Name can not be blank", -1);
    if (MeasNameCharsRefused(name)) return refuse(nullptr, i);
    for (int32_t j = i + 1; j < count; ++j)
      if (RowName(j) == name) return refuse("Name has existed", j);
  }
  bool any = false;
  for (int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<size_t>(m_results->GetItemData(i));
    const int32_t own = index < m_data->results.size() ? m_data->results[index].itemId : -1;
    // The row's own item is already in the pool under this name, so its id is passed to keep it
    // from clashing with itself.
    if (ItemNameExists(RowName(i), own)) return refuse("Name has existed", -1);
    any = any || IsChecked(i);
  }
  if (!any) return refuse("At least choose one result!", -1);
  return true;
}

// Applies the trace tool's exclusion rule after a tick. Ticking kWizardPV clears the other results
// except the trace angle, and ticking another result except the trace angle clears kWizardPV.
// Clearing a tick changes no other row. The method is derived afterwards because it depends on the
// final set of ticks.
void HMeasWizardAddMeasPanel::OnResultCheckToggled(int32_t row, bool checked) {
  const int32_t m = MeaningOfRow(row);
  auto setCheck = [&](int32_t r, bool on) {
    if (auto* box = dynamic_cast<HCheckBoxListCell*>(m_results->GetCell(1, r))) box->SetChecked(on);
  };
  if (checked && m == kWizardPV) {
    for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
      const int32_t other = MeaningOfRow(r);
      if (other != kWizardPV && other != kWizardTraceAngle) setCheck(r, false);
    }
  } else if (checked && m != kWizardTraceAngle) {
    for (int32_t r = 0; r < m_results->GetItemCount(); ++r)
      if (MeaningOfRow(r) == kWizardPV) {
        setCheck(r, false);
        break;
      }
  }
  FillMethods(DeriveTraceMethod());
  if (m_method->GetCount() > 0) m_method->SetCurSel(0);
  m_results->RepaintAll();
}

void HMeasWizardAddMeasPanel::OnChildNotify(HChildMessage& r) {
  if (r.mailId == WN_CHECK_TOGGLED && r.senderId == kResults) {
    // The row number sits in the upper 16 bits of data, so 0x00030001 means row 3, and param holds
    // the new tick state. Other tools have no exclusion rule; their ticks are read from the cells
    // on save.
    if (ToolCode() == kTraceTool) OnResultCheckToggled(static_cast<int32_t>((r.data >> 16) & 0xFFFF), r.param != 0);
    return;
  }
  HMeasWizardPanel::OnChildNotify(r);
}

void HMeasWizardAddMeasPanel::MoveResultUp() {
  const int32_t s = m_results->GetFirstSelectedIndex();
  if (s > 0) MoveResult(s, s - 1);
}

void HMeasWizardAddMeasPanel::MoveResultDown() {
  const int32_t s = m_results->GetFirstSelectedIndex();
  if (s >= 0) MoveResult(s, s + 1);
}

// Moves a row by removing it and inserting a rebuilt one. Name, tick and entry index must be read
// before the removal. The result entries are not reordered here; SaveToData takes over the row
// order. A target outside the list is ignored, which covers Move Down on the last row.
void HMeasWizardAddMeasPanel::MoveResult(int32_t s, int32_t to) {
  const int32_t count = m_results->GetItemCount();
  if (count < 2 || to < 0 || to >= count) return;
  const std::string name = RowName(s);
  const bool on = IsChecked(s);
  const auto index = static_cast<int32_t>(m_results->GetItemData(s));
  m_results->RemoveItemAt(s);
  AddResultRow(index, name, on, to);
  m_results->SetCurSel(to, true);
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
  UpdateResultButtons();
}

int32_t HMeasWizardAddMeasPanel::ItemOfRow(int32_t row) const {
  const auto index = static_cast<size_t>(m_results->GetItemData(row));
  return m_data && index < m_data->results.size() ? m_data->results[index].itemId : -1;
}

// Modify and Delete work on one row, so a selection of several counts as none.
int32_t HMeasWizardAddMeasPanel::SelectedRow() const {
  const std::vector<int16_t> chosen = m_results->GetSelectedIndices();
  return chosen.size() == 1 ? chosen[0] : -1;
}

// Collects the items a calculation may use. Items measured in an angle unit are left out, and
// skipRow keeps an item from being offered to its own formula; -1 skips no row.
std::vector<int32_t> HMeasWizardAddMeasPanel::CalcCandidates(int32_t skipRow) const {
  constexpr int32_t kAngleUnitBase = 12000;
  std::vector<int32_t> ids;
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    if (r == skipRow) continue;
    const HBaseMeasItemDefEx* item = HMeasPoolDefEx::GetInstance()->FindItemDef(ItemOfRow(r));
    if (item && GetUnitBase(item->GetUnit()) == kAngleUnitBase) continue;
    ids.push_back(ItemOfRow(r));
  }
  return ids;
}

// Writes names edited in the list to the result entries and the pool. This has to happen before
// the nested wizard opens, because it lists the items by their pool names and puts those names
// into the formula.
void HMeasWizardAddMeasPanel::CommitRowNames() {
  for (int32_t r = 0; r < m_results->GetItemCount(); ++r) {
    const std::string name = RowName(r);
    m_results->SetItemText(0, r, name.c_str());
    const auto index = static_cast<size_t>(m_results->GetItemData(r));
    if (index < m_data->results.size()) m_data->results[index].name = name;
    HBaseMeasItemDefEx* def = HMeasPoolDefEx::GetInstance()->FindItemDef(ItemOfRow(r));
    if (auto* measured = dynamic_cast<HMeasItemDefCustomEx*>(def))
      measured->SetName(name.c_str());
    else if (auto* calculated = dynamic_cast<HCalcItemDefCustomEx*>(def))
      calculated->SetName(name.c_str());
  }
  m_results->Refresh(0);
}

// Lets the user build a calculation from the listed results in a nested wizard, and appends the
// new item as a ticked result. If the user cancels, the list keeps its rows, though the edited
// names have been committed by then.
void HMeasWizardAddMeasPanel::AddCalculation() {
  CommitRowNames();
  auto* data = new HMeasWizardCalcDataInterfaceForAddItem(CalcCandidates(-1), m_data->appRegion);
  data->appRegion = m_data->appRegion;
  const int32_t made = RunCalcItemWizard(this, data);
  auto* def = made >= 0 ? dynamic_cast<HCalcItemDefCustomEx*>(HMeasPoolDefEx::GetInstance()->FindItemDef(made)) : nullptr;
  if (!def) return;
  def->SetProperty(1, m_data->appRegion);
  HMeasWizardMeasDataInterface::ResultItem result;
  result.resultCode = kWizardUserCalcMeaning;
  result.name = StripNameMarker(def->GetName() ? def->GetName() : "");
  result.enabled = true;
  result.itemId = made;
  m_data->results.push_back(result);
  m_meanings[made] = kWizardUserCalcMeaning;
  AddResultRow(static_cast<int32_t>(m_data->results.size() - 1), result.name, true, -1);
  def->SetMethod(0);
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
  UpdateResultButtons();
}

// The nested wizard delivers its edits as a separate item. They are copied to the existing item,
// which keeps its id, so the result entry and formulas that refer to it stay valid.
void HMeasWizardAddMeasPanel::ModifyCalculation() {
  const int32_t row = SelectedRow();
  if (row < 0) return;
  CommitRowNames();
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  auto* edited = dynamic_cast<HCalcItemDefCustomEx*>(pool->FindItemDef(ItemOfRow(row)));
  if (!edited) return;
  const int32_t made =
      RunCalcItemWizard(this, new HMeasWizardCalcDataInterfaceForModifyItem(CalcCandidates(row), edited->GetId()));
  auto* result = made >= 0 ? dynamic_cast<HCalcItemDefCustomEx*>(pool->FindItemDef(made)) : nullptr;
  if (result && result != edited) {
    // A formula reading the item itself is refused: nothing is taken over.
    const bool taken = GetMeasPoolDefAccessor()->ApplyCalcItemEdits(*edited, *result);
    // The nested wizard's item only carried the edits.
    pool->RemoveItemDef(made);
    if (!taken) return UpdateResultButtons();
    const std::string shown = StripNameMarker(edited->GetName() ? edited->GetName() : "");
    m_results->SetItemText(0, row, shown.c_str());
    const auto index = static_cast<size_t>(m_results->GetItemData(row));
    if (index < m_data->results.size()) m_data->results[index].name = shown;
    m_results->Refresh(0);
  }
  UpdateResultButtons();
}

// Deletes a result made by the user, together with the items that depend on it. Results that come
// with the tool are not deleted here; they can only be left unticked.
void HMeasWizardAddMeasPanel::DeleteResult() {
  const int32_t row = SelectedRow();
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  const int32_t id = row >= 0 ? ItemOfRow(row) : -1;
  const HBaseMeasItemDefEx* def = pool->FindItemDef(id);
  if (!def || !(def->GetType() & MEAS_KIND_USER)) return;
  MeasPoolDefAccessor& accessor = *GetMeasPoolDefAccessor();
  std::set<int32_t> gone = accessor.CollectDependentItems(id, m_data->appRegion);
  const char* question = gone.empty() ? "Are you sure to delete it?"
                                      : "This operation may delete related items, Do you want to continue?";
  if (!ShowConfirmBoxUi(Translate(question), Translate("Confirm"), Translate("OK"), Translate("Cancel"))) return;
  gone.insert(id);
  // The row number advances only when a row stays, because a removal moves the next row into the
  // current place.
  for (int32_t r = 0; r < m_results->GetItemCount();) {
    const int32_t item = ItemOfRow(r);
    if (!gone.count(item)) {
      ++r;
      continue;
    }
    accessor.DeleteCustomItem(item, m_data->appRegion);
    // The entry is marked and not erased: erasing it would shift the later entries and break the
    // indices stored in the other rows. SaveToData drops it.
    m_data->results[static_cast<size_t>(m_results->GetItemData(r))].itemId = -1;
    m_meanings.erase(item);
    m_results->RemoveItemAt(r);
  }
  m_results->NotifyContentChanged();
  m_results->Refresh(0);
  UpdateResultButtons();
}

void HMeasWizardAddMeasPanel::UpdateResultButtons() {
  const int32_t s = m_results->GetFirstSelectedIndex();
  const int32_t count = m_results->GetItemCount();
  GetButton(kUp)->SetEnabled(s > 0);
  GetButton(kDown)->SetEnabled(s >= 0 && s < count - 1);
  const int32_t one = SelectedRow();
  const HBaseMeasItemDefEx* def = one >= 0 ? HMeasPoolDefEx::GetInstance()->FindItemDef(ItemOfRow(one)) : nullptr;
  const bool user = def && (def->GetType() & MEAS_KIND_USER);
  // The user flag is true only with a valid definition, so the second test does not read through a
  // null pointer.
  GetButton(kModify)->SetEnabled(user && (def->GetType() & MEAS_KIND_CALC));
  GetButton(kDelete)->SetEnabled(user);
  // Only the obstetric package counts fetuses.
  if (m_data && m_data->appRegion != 7) GetBox(kMultiFetus)->SetEnabled(false);
}

bool HMeasWizardAddMeasPanel::OnWizardMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    switch (r.senderId) {
      case kUp: MoveResultUp(); return true;
      case kDown: MoveResultDown(); return true;
      case kAdd: AddCalculation(); return true;
      case kModify: ModifyCalculation(); return true;
      case kDelete: DeleteResult(); return true;
      default: break;
    }
  }
  // The results are recreated first, since for the trace tool the method list is derived from
  // their ticks.
  if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kToolType) {
    RecreateResults();
    RefreshMethods();
    return true;
  }
  if ((r.mailId == COMBO_MAIL_CHOSEN || r.mailId == IV_CURRENT_ROW) && r.senderId == kResults) {
    UpdateResultButtons();
    return true;
  }
  return r.senderId == kMethod;
}

// ------------------------------------------------------- the formula page

namespace {
// The text serves both as the button's label and as what the key writes into the formula.
struct WizardKey {
  int32_t id;
  const char* text;
  int32_t x, y, focus;
};
// The calculator, then the function keys, with their places in their group.
constexpr WizardKey kWizardCalculatorKeys[] = {
    {0x800E, "7", 10, 30, 6},   {0x8010, "8", 60, 30, 7},   {0x800C, "9", 110, 30, 8},  {0x800D, "/", 160, 30, 9},
    {0x8008, "4", 10, 70, 10},  {0x8009, "5", 60, 70, 11},  {0x800A, "6", 110, 70, 12}, {0x800B, "*", 160, 70, 13},
    {0x8004, "1", 10, 110, 14}, {0x8005, "2", 60, 110, 15}, {0x8006, "3", 110, 110, 16}, {0x8007, "-", 160, 110, 17},
    {0x8001, "0", 10, 150, 18}, {0x800F, ",", 60, 150, 19}, {0x8002, ".", 110, 150, 20}, {0x8003, "+", 160, 150, 21},
};
constexpr WizardKey kWizardFunctionKeys[] = {
    {0x801F, "sin", 10, 30, 23},  {0x801E, "cos", 60, 30, 24},  {0x801D, "tan", 110, 30, 25},
    {0x801C, "atan", 160, 30, 26}, {0x8021, "min", 10, 70, 27},  {0x8025, "max", 60, 70, 28},
    {0x8026, "sqrt", 110, 70, 29}, {0x8027, "pow", 160, 70, 30}, {0x8020, "exp", 10, 110, 31},
    {0x8024, "ln", 60, 110, 32},   {0x8029, "log", 110, 110, 33}, {0x8028, "avg", 160, 110, 34},
    {0x8022, "(", 10, 150, 35},    {0x8023, ")", 60, 150, 36},   {0x802A, "abs", 110, 150, 37},
    {0x802B, "PI", 160, 150, 38},
};
// Keys that insert their text as it stands; the rest are functions.
bool IsWizardPlainKey(int32_t id) { return id == 0x8022 || id == 0x8023 || id == 0x802B; }
}  // namespace

// Sets function only when the id belongs to a key. For other ids it returns null and leaves
// function untouched, so callers must test the result first.
const char* HMeasWizardAddCalcPanel::KeyText(int32_t id, bool& function) {
  for (const WizardKey& k : kWizardCalculatorKeys)
    if (k.id == id) {
      function = false;
      return k.text;
    }
  for (const WizardKey& k : kWizardFunctionKeys)
    if (k.id == id) {
      function = !IsWizardPlainKey(id);
      return k.text;
    }
  return nullptr;
}

HMeasWizardAddCalcPanel::HMeasWizardAddCalcPanel(HObject* parent, HMeasWizardDataInterface* data)
    : HMeasWizardPanel(parent), m_data(dynamic_cast<HMeasWizardCalcDataInterface*>(data)) {
  SetWidth(780);
  SetHeight(516);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  WizardLabel(f, this, 0x8011, 20, 10, 571, "Wizard step 2");
  WizardLabel(f, this, 0x802E, 20, 50, 91, "Name#04");
  m_name = WizardEdit(f, this, kName, 120, 50, 531, kNameChars, 1);
  // The data object decides whether the name may be changed; Validate asks the same before it
  // moves the focus there.
  m_name->SetEnabled(m_data && m_data->CanEditName());
  WizardLabel(f, this, 0x802D, 20, 90, 91, "Formula");
  m_formula = WizardEdit(f, this, kFormula, 120, 90, 531, kFormulaChars, 2);
  m_formula->SetHoverFocus(false);
  m_keys[kVerify] = WizardButton(f, this, kVerify, 670, 85, 91, 31, "Verify#01", 3);
  WizardLabel(f, this, 0x8013, 20, 130, 91, "Meas Item");
  m_items = f->CreateListView(this, kItems, 20, 160, 261, 341);
  m_items->SetFocusIndex(4);
  const int16_t widths[] = {160, 80};
  const char* titles[] = {Translate("Item Name"), Translate("Unit")};
  m_items->SetHeaderTitles(2, widths, titles);
  m_items->SetSortable(true);
  m_items->Show();
  const struct {
    int32_t id, x;
    const char* text;
    int32_t focus;
    const WizardKey* keys;
  } groups[] = {{0x8000, 300, "Calculator", 5, kWizardCalculatorKeys}, {0x801B, 540, "Function", 22, kWizardFunctionKeys}};
  for (const auto& g : groups) {
    HGroupBox* box = f->CreateGroupBox(this, g.id, g.x, 150, 221, 191);
    box->SetText(Translate(g.text));
    box->SetFocusIndex(g.focus);
    // Both key tables hold 16 entries, and the group keeps just a pointer without a length. A
    // table of another size needs this loop changed too.
    for (int32_t k = 0; k < 16; ++k) {
      const WizardKey& key = g.keys[k];
      m_keys[key.id] = WizardButton(f, box, key.id, key.x, key.y, 46, 25, key.text, key.focus);
    }
    box->Show();
  }
  HGroupBox* result = f->CreateGroupBox(this, 0x8014, 300, 350, 461, 151);
  result->SetText(Translate("Calculate Result"));
  result->SetFocusIndex(39);
  WizardLabel(f, result, 0x8015, 20, 30, 60, "Unit");
  m_unit = f->CreateComboBox(result, kUnit, 90, 30, 351, 23);
  m_unit->SetFocusIndex(40);
  m_unit->Show();
  WizardLabel(f, result, 0x8019, 20, 70, 61, "Min");
  m_min = WizardEdit(f, result, kMin, 90, 70, 351, 0, 41);
  WizardLabel(f, result, 0x801A, 20, 110, 61, "Max");
  m_max = WizardEdit(f, result, kMax, 90, 110, 351, 0, 42);
  m_min->SetHoverFocus(false);
  m_max->SetHoverFocus(false);
  result->Show();
  for (int32_t i = 0; i < UnitTableSize(); ++i) {
    const HUnitRow& u = UnitTableRow(i);
    // These three unit ids are not offered as the unit of a result.
    if (u.id == 13001 || u.id == 13002 || u.id == 19000) continue;
    std::string text = GetUnitName(u.id);
    if (GetUnitBase(u.id) == 17000) text += "(Slope)";
    m_unit->InsertItem(text.c_str(), -1, u.id, nullptr, 0);
  }
}

HButton* HMeasWizardAddCalcPanel::GetKey(int32_t id) const {
  auto it = m_keys.find(id);
  return it == m_keys.end() ? nullptr : it->second;
}

HMeasWizardDataInterface* HMeasWizardAddCalcPanel::GetData() { return m_data; }

void HMeasWizardAddCalcPanel::FocusEdit(HEditText* edit) { edit->SetFocus(); }

// Clicks of buttons that are not keys also arrive here, and KeyText returns null for them. The ids
// of the dialog's buttons must therefore stay different from the key ids.
void HMeasWizardAddCalcPanel::InsertKey(int32_t id) {
  bool function = false;
  const char* text = KeyText(id, function);
  if (!text) return;
  m_formula->SetFocus();
  if (!function) {
    m_formula->InsertText(text);
    return;
  }
  m_formula->InsertText((std::string(text) + "()").c_str());
  // A function is inserted with its parentheses, as in "sin()", and the caret goes back by one so
  // that the argument can be typed between them.
  m_formula->SetCaretPos(m_formula->GetCaret() - 1);
}

// An item is written in square brackets by its shown name, for example "[A.Vel]", with the name
// marker already stripped.
void HMeasWizardAddCalcPanel::InsertItem() {
  const int32_t row = m_items->GetFirstSelectedIndex();
  if (row < 0) return;
  const char* name = m_items->GetItemText(0, row);
  m_formula->SetFocus();
  m_formula->InsertText(("[" + std::string(name ? name : "") + "]").c_str());
}

void HMeasWizardAddCalcPanel::Verify() {
  const std::string text = WizardText(m_formula);
  if (TrimBlanks(text).empty()) {
    ShowWarningBoxUi(Translate("Formula can not be blank"));
    return;
  }
  ShowWarningBoxUi(Translate(m_data->ParseFormula(text) ? "Formula is OK" : "Formula is error"));
}

// Limits both boxes to the range of the unit. With writeTexts the limits also replace the current
// texts, with two decimals; without it, as on entry, the stored texts stay.
void HMeasWizardAddCalcPanel::SetRange(int32_t unit, bool writeTexts) {
  const float lo = GetUnitOffset(unit), hi = GetUnitMaximum(unit);
  m_min->SetVerifier(new HFloatVerifier(lo, hi));
  m_max->SetVerifier(new HFloatVerifier(lo, hi));
  if (!writeTexts) return;
  m_min->SetText(FormatFloatString(lo, 2).c_str());
  m_max->SetText(FormatFloatString(hi, 2).c_str());
}

// Limits typed for the old unit are overwritten, since they need not fit the new one.
void HMeasWizardAddCalcPanel::ChangeUnit() {
  const int16_t row = m_unit->GetCurSel();
  if (row >= 0) SetRange(m_unit->GetItemData(row), true);
}

// Lists the items that may be used as operands. Unlike the rows of the result page, a row here
// carries the pool id itself. Candidates that the pool does not know are passed over.
void HMeasWizardAddCalcPanel::FillItems() {
  m_items->DeleteAllItems();
  HMeasPoolDefEx* pool = HMeasPoolDefEx::GetInstance();
  for (int32_t id : m_data->Candidates()) {
    const HBaseMeasItemDefEx* item = pool->FindItemDef(id);
    if (!item) continue;
    const std::string name = WizardShownName(item->GetName());
    auto* row = new HListItem(name.c_str());
    row->SetOwner(m_items);
    auto* text = new HListCell(row);
    text->SetText(name.c_str());
    row->AddCell(text);
    const int32_t unit = item->GetUnit();
    if (unit == kWizardNoUnit) {
      row->AddCell(new HListCell(row));
    } else {
      // Offers the units that share the item's base unit, with the preferred one preselected.
      // RowUnit recognises rows with a choice by the class of this cell.
      std::vector<int32_t> units;
      UnitIterator it(GetUnitBase(unit));
      while (it.Next()) units.push_back(it.Id());
      row->AddCell(new HUnitListCell(row, std::move(units), HMeasWizardCalcDataInterface::PreferredUnitOfBase(unit)));
    }
    row->SetUserData(id);
    m_items->InsertItem(row, -1);
  }
  m_items->NotifyContentChanged();
  m_items->Refresh(0);
}

// Finds the unit selected for an operand by looking up its row by pool id. An item without a row
// or without a unit choice yields kWizardNoUnit.
int32_t HMeasWizardAddCalcPanel::RowUnit(int32_t itemId) const {
  for (int32_t r = 0; r < m_items->GetItemCount(); ++r)
    if (m_items->GetItemData(r) == itemId)
      if (auto* cell = dynamic_cast<HUnitListCell*>(m_items->GetCell(1, r))) return cell->GetUnit();
  return kWizardNoUnit;
}

void HMeasWizardAddCalcPanel::FocusFirst() { WizardFocusAtEnd(m_formula); }

void HMeasWizardAddCalcPanel::Enter() {
  if (m_data) {
    m_name->SetText(m_data->name.c_str());
    m_formula->SetText(m_data->displayFormula.c_str());
    m_min->SetText(m_data->minText.c_str());
    m_max->SetText(m_data->maxText.c_str());
    int16_t chosen = 0;
    for (int16_t i = 0; i < m_unit->GetCount(); ++i)
      if (m_unit->GetItemData(i) == m_data->resultUnit) chosen = i;
    m_unit->SetCurSel(chosen);
    // Only the range check is set up here; writing the limits would overwrite the stored texts
    // loaded just above.
    SetRange(m_data->resultUnit, false);
    FillItems();
    // FillItems has set each row to its preferred unit, so the units chosen earlier for the
    // operands must be restored after it.
    for (int32_t operand : m_data->Operands())
      for (int32_t r = 0; r < m_items->GetItemCount(); ++r)
        if (m_items->GetItemData(r) == operand)
          if (auto* cell = dynamic_cast<HUnitListCell*>(m_items->GetCell(1, r)))
            cell->SetUnit(m_data->GetItemUnitChoice(operand));
  }
  HMeasWizardPanel::Enter();
}

void HMeasWizardAddCalcPanel::SaveToData() {
  if (!m_data) return;
  m_data->name = TrimBlanks(WizardText(m_name));
  const int16_t row = m_unit->GetCurSel();
  if (row >= 0) m_data->resultUnit = m_unit->GetItemData(row);
  m_data->minText = WizardText(m_min);
  m_data->maxText = WizardText(m_max);
  const std::string formula = TrimBlanks(WizardText(m_formula));
  // The operands are known only after the formula has been taken over, so their units are
  // collected afterwards and the old choices are cleared first.
  if (m_data->SetFormula(formula)) {
    m_data->OperandUnits().clear();
    for (int32_t operand : m_data->Operands()) m_data->OperandUnits()[operand] = RowUnit(operand);
  }
  // An unchanged formula keeps the order the sequence page was given.
  if (formula != m_data->displayFormula) {
    m_data->displayFormula = formula;
    // A new formula has other operations, so their list is built again. If the text cannot be
    // parsed it is still stored for display, because going back does not validate.
    if (m_data->SetFormula(formula)) m_data->BuildSubOpStates();
  }
}

// Checks the name, then the formula, then the limits, and reports the first fault. An empty
// refusal text means that the warning has already been shown, and nameFault decides which box gets
// the focus.
bool HMeasWizardAddCalcPanel::Validate() {
  if (!m_data) return false;
  const std::string name = TrimBlanks(WizardText(m_name));
  const std::string formula = TrimBlanks(WizardText(m_formula));
  const char* refusal = nullptr;
  bool nameFault = true;
  if (name.empty()) {
    refusal = "Name can not be blank";
  } else if (MeasNameCharsRefused(name)) {
    refusal = "";
  } else if (m_data->NameExists(name)) {
    refusal = "Name has existed";
  } else {
    nameFault = false;
    if (formula.empty())
      refusal = "Formula can not be blank";
    else if (!m_data->ParseFormula(formula))
      refusal = "Formula is error";
  }
  if (refusal) {
    if (*refusal) ShowWarningBoxUi(Translate(refusal));
    if (!nameFault)
      WizardFocusAtEnd(m_formula);
    else if (m_data->CanEditName())
      WizardFocusAtEnd(m_name);
    return false;
  }
  const std::string lo = TrimBlanks(WizardText(m_min)), hi = TrimBlanks(WizardText(m_max));
  // Written as a negated less-than, so equal limits such as 5 and 5 are refused, and so is a
  // comparison with a value that is not a number. Both are compared as float, so limits that
  // differ by less than float can hold count as equal.
  if (m_unit->GetCurSel() < 0 || lo.empty() || hi.empty() ||
      !(static_cast<float>(std::strtod(lo.c_str(), nullptr)) < static_cast<float>(std::strtod(hi.c_str(), nullptr)))) {
    ShowWarningBoxUi(Translate("Unit config is error"));
    return false;
  }
  return true;
}

// A click that does not come from Verify is treated as a key, which lets one branch serve both key
// groups.
bool HMeasWizardAddCalcPanel::OnWizardMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    if (r.senderId == kVerify)
      Verify();
    else
      InsertKey(r.senderId);
  } else if (r.mailId == COMBO_MAIL_CHOSEN && r.senderId == kUnit) {
    ChangeUnit();
  } else if (r.mailId == IV_ACTIVATED && r.senderId == kItems) {
    InsertItem();
  }
  return true;
}

// ------------------------------------------------------ the sequence page

HMeasWizardAddCalcSeqPanel::HMeasWizardAddCalcSeqPanel(HObject* parent, HMeasWizardDataInterface* data)
    : HMeasWizardPanel(parent), m_data(dynamic_cast<HMeasWizardCalcDataInterface*>(data)) {
  SetWidth(780);
  SetHeight(500);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  WizardLabel(f, this, 0x8000, 20, 30, 591, "Wizard step 3");
  WizardLabel(f, this, 0x8006, 20, 70, 101, "Name#04");
  m_name = WizardEdit(f, this, kName, 160, 70, 261, 0, 1);
  WizardLabel(f, this, 0x8004, 20, 110, 111, "Operation List");
  m_list = f->CreateListView(this, kList, 20, 150, 401, 201);
  m_list->SetFocusIndex(2);
  const int16_t widths[] = {35, 365};
  m_list->SetColumnWidths(2, widths);
  m_list->Show();
  m_up = WizardButton(f, this, kUp, 440, 150, 113, 38, "Move Up", 3);
  m_down = WizardButton(f, this, kDown, 440, 210, 113, 38, "Move Down", 4);
  // The name is only shown here, and the move buttons stay off until a row is selected.
  m_name->SetEnabled(false);
  m_up->SetEnabled(false);
  m_down->SetEnabled(false);
}

HMeasWizardDataInterface* HMeasWizardAddCalcSeqPanel::GetData() { return m_data; }

// The row carries the operation id, and the tick box is in column 0. An operation missing from the
// pool is shown with an empty name but keeps its id, so saving does not lose it.
void HMeasWizardAddCalcSeqPanel::AddRow(int32_t opId, bool on, int32_t position) {
  const HBaseMeasOpDef* op = HMeasPoolDefEx::GetInstance()->FindOpDef(opId);
  const std::string name = op ? WizardShownName(op->GetName()) : std::string();
  auto* row = new HListItem(name.c_str());
  row->SetOwner(m_list);
  row->AddCell(new HCheckBoxListCell(row, on, ""));
  auto* text = new HListCell(row);
  text->SetText(name.c_str());
  row->AddCell(text);
  row->SetUserData(opId);
  m_list->InsertItem(row, position);
}

void HMeasWizardAddCalcSeqPanel::Enter() {
  if (m_data) {
    m_name->SetText(m_data->name.c_str());
    for (const HSubOpState& s : m_data->SubOpStates()) AddRow(s.opId, s.selected, -1);
    m_list->NotifyContentChanged();
  }
  HMeasWizardPanel::Enter();
}

// Rebuilds the stored states from the rows, so that row order becomes the order of the operations.
// A row whose first cell is no tick box is saved as not selected.
void HMeasWizardAddCalcSeqPanel::SaveToData() {
  if (!m_data) return;
  m_data->ClearSubOpStates();
  for (int32_t r = 0; r < m_list->GetItemCount(); ++r) {
    auto* box = dynamic_cast<HCheckBoxListCell*>(m_list->GetCell(0, r));
    m_data->AppendSubOpState(static_cast<int32_t>(m_list->GetItemData(r)), box && box->IsChecked());
  }
}

// Removes the row and inserts a rebuilt one at its new place, so the id and the tick are read
// beforehand. The stored order changes only in SaveToData.
void HMeasWizardAddCalcSeqPanel::Move(int32_t button) {
  const int32_t s = m_list->GetFirstSelectedIndex();
  if (s < 0) return;
  const int32_t last = m_list->GetItemCount() - 1;
  int32_t to;
  if (button == kUp && s > 0)
    to = s - 1;
  else if (button == kDown && s < last)
    to = s + 1;
  else
    return;
  auto* box = dynamic_cast<HCheckBoxListCell*>(m_list->GetCell(0, s));
  const bool on = box && box->IsChecked();
  const auto opId = static_cast<int32_t>(m_list->GetItemData(s));
  m_list->RemoveItemAt(s);
  AddRow(opId, on, to);
  m_list->SetCurSel(to, true);
  // The count is the same again after the insertion, so last still holds: in a list of three,
  // moving row 1 down gives to = 2, and Move Down is disabled.
  m_up->SetEnabled(to > 0);
  m_down->SetEnabled(to < last);
  m_list->NotifyContentChanged();
  m_list->Refresh(0);
}

// A single row cannot move at all. Otherwise both buttons are enabled first and then one is turned
// off at the top or bottom end. With no row selected both stay on, and Move ignores the click.
void HMeasWizardAddCalcSeqPanel::UpdateMoveButtons() {
  const int32_t count = m_list->GetItemCount();
  if (count == 1) {
    m_up->SetEnabled(false);
    m_down->SetEnabled(false);
    return;
  }
  m_up->SetEnabled(true);
  m_down->SetEnabled(true);
  const int32_t s = m_list->GetFirstSelectedIndex();
  if (s == 0)
    m_up->SetEnabled(false);
  else if (s == count - 1)
    m_down->SetEnabled(false);
}

bool HMeasWizardAddCalcSeqPanel::OnWizardMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && (r.senderId == kUp || r.senderId == kDown)) {
    Move(r.senderId);
  } else if (r.mailId == IV_CURRENT_ROW && r.senderId == kList) {
    UpdateMoveButtons();
  } else if (r.mailId == IV_CLICK_ON_NOTHING && r.senderId == kList) {
    // A click on the empty part of the list turns both buttons off until a row becomes current
    // again.
    m_up->SetEnabled(false);
    m_down->SetEnabled(false);
  }
  return true;
}
