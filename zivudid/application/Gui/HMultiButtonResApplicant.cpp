/*
 * Carries requests for the soft-key bar to its manager and lets a dialog put its own buttons on
 * that bar. Each request is a record on the stack, filled with a clone of the package plus either
 * a name or a list of title ids, and sent as one mail. In a dialog, a button registers its
 * position first and receives a mail number; Show then publishes catalogue items with those same
 * numbers and claims the bar. A bar key's mail thus comes back to the button, which reports a
 * click to its parent, and Hide gives the claim back.
 */
#include "zivudid/application/Gui/HMultiButtonResApplicant.h"

#include <algorithm>

#include "src/kernel/HResManager.h"
#include "zivudid/application/Gui/HMultiButtonSpec.h"

// ------------------------------------------------------------- applicant

void HMultiButtonResApplicant::Fill(MultiButtonResUserInfo& record, const HMultiButtonPackageSpec* package,
                                    uint16_t value) {
  record.applicant = this;
  record.tag = value;
  // The record gets its own clone, so the caller's package may be a local, as in ApplyForBar. A
  // null package stays null.
  record.package = package ? package->Clone() : nullptr;
}

intptr_t HMultiButtonResApplicant::Send(int32_t mailId, MultiButtonResUserInfo& record) {
  // The record dies with this call; the bar keeps its own copy.
  HObject sender;
  return sender.SendMail(m_managerId, mailId, 0, reinterpret_cast<intptr_t>(&record));
}

namespace {

void CopyIds(MultiButtonResUserInfo& record, const int32_t* ids, int32_t idCount, int32_t index) {
  // The clamp keeps the copy inside the record's array: a count of -3 becomes 0, and one above
  // kButtons is cut to kButtons. The index is stored as given, so the caller must keep it within
  // the ids that fit.
  record.idCount = std::clamp(idCount, 0, MultiButtonResUserInfo::kButtons);
  for (int32_t i = 0; ids && i < record.idCount; ++i) record.ids[i] = ids[i];
  record.index = index;
}

}  // namespace

intptr_t HMultiButtonResApplicant::Apply(const HMultiButtonPackageSpec* package, const char* name, uint16_t value,
                                         int16_t priority) {
  MultiButtonResUserInfo record;
  Fill(record, package, value);
  record.SetName(name);
  record.priority = priority;
  // A count of zero marks a request that shows a name and no titles.
  record.idCount = 0;
  return Send(RES_MAIL_APPLY, record);
}

intptr_t HMultiButtonResApplicant::ApplyWithIds(const HMultiButtonPackageSpec* package, const int32_t* ids,
                                                int32_t idCount, int32_t index, uint16_t value, int32_t priority) {
  MultiButtonResUserInfo record;
  Fill(record, package, value);
  CopyIds(record, ids, idCount, index);
  record.priority = priority;
  return Send(RES_MAIL_APPLY, record);
}

// Meant for a claim already standing: it goes out as a show-menu mail and sets no priority, where
// ApplyWithIds makes the claim itself.
intptr_t HMultiButtonResApplicant::UpdateIds(const HMultiButtonPackageSpec* package, const int32_t* ids,
                                             int32_t idCount, int32_t index, uint16_t value) {
  MultiButtonResUserInfo record;
  Fill(record, package, value);
  CopyIds(record, ids, idCount, index);
  return Send(RES_MAIL_SHOW_MENU, record);
}

intptr_t HMultiButtonResApplicant::UpdateName(const HMultiButtonPackageSpec* package, const char* name,
                                              uint16_t value) {
  MultiButtonResUserInfo record;
  Fill(record, package, value);
  record.SetName(name);
  // A name stands in place of the titles: a record's default of one title
  // would show a tab for no function beside it.
  record.idCount = 0;
  return Send(RES_MAIL_SHOW_MENU, record);
}

// ---------------------------------------------------------------- dialog

HMultiButtonResDialog::~HMultiButtonResDialog() = default;

void HMultiButtonResDialog::OnChildNotify(HChildMessage& record) {
  // The range test comes first because the answer is built from the position: data 2 gets
  // DIALOG_KEY_FIRST_MAIL + 2, the number Show gives the third item. Registering also switches the
  // dialog to soft-key mode, so it has to happen before Show to have effect there.
  if (record.mailId == DIALOG_KEY_REGISTER && record.data >= 0 && record.data < DIALOG_KEY_COUNT) {
    m_softKeyMode = true;
    record.result = DIALOG_KEY_FIRST_MAIL + record.data;
    return;
  }
  HMultiViewDialog::OnChildNotify(record);
}

void HMultiButtonResDialog::ApplyForBar(const std::vector<int32_t>& functionIds) {
  // Made on first use and kept, so showing the dialog again claims through the same applicant.
  if (!m_applicant) m_applicant = std::make_unique<HMultiButtonResApplicant>(this);
  HMultiButtonPackageSpec package;
  for (int32_t id : functionIds) package.AddButton(new HCmdMultiButtonSpec(id));
  m_applicant->Apply(&package, nullptr, 0, RES_DEFAULT_PRIORITY);
}

void HMultiButtonResDialog::Show() {
  if (m_softKeyMode) {
    // Cleared so that a second Show does not add the same items twice to the list.
    m_items.clear();
    std::vector<int32_t> ids;
    for (int32_t k = 0; k < DIALOG_KEY_COUNT; ++k) {
      HFuncItem item;
      // Published (receiver -10): the button of that position takes the mail.
      item.Set(DIALOG_KEY_FIRST_FUNCTION + k, SK_ITEM_KIND_DIALOG_KEY, 1, SOFTKEY_NO_FUNCTION,
               DIALOG_KEY_FIRST_MAIL + k, 0, 0, 0, kCaptions[k], 0, nullptr, 0);
      m_items.push_back(item);
      ids.push_back(DIALOG_KEY_FIRST_FUNCTION + k);
    }
    // The items go into the catalogue before the bar is claimed, because a command key reads its
    // caption and enabled state from there when it is built.
    GetFuncItemCatalog().AddItems(m_items);
    ApplyForBar(ids);
  } else if (!m_ownKeys.empty()) {
    ApplyForBar(m_ownKeys);
  }
  HMultiViewDialog::Show();
}

void HMultiButtonResDialog::Hide() {
  // The applicant is still null if the dialog is hidden before it ever claimed the bar.
  if ((m_softKeyMode || !m_ownKeys.empty()) && m_applicant) m_applicant->Release(RES_TAG_ANY);
  HMultiViewDialog::Hide();
}

// ------------------------------------------------------------ dialog key

HDialogMultiButton::HDialogMultiButton(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                       int32_t height)
    : HButton(parent, id, x, y, width, height) {
  SetBorder(1, 1);
}

// Positions count from 1 and are stored from 0. A number out of range is ignored and the button
// keeps what it had.
void HDialogMultiButton::SetPosition(int32_t n) {
  if (n < 1 || n > DIALOG_KEY_COUNT) return;
  m_position = n - 1;
  m_mailId = static_cast<int32_t>(NotifyParentData(DIALOG_KEY_REGISTER, n - 1));
  // The number to listen for comes from the parent's answer, so the registration must come before
  // the subscription.
  SubscribeMail(m_mailId, SOFTKEY_ANY_SENDER);
  RepaintWidget();
}

void HDialogMultiButton::OnMail(HMessage& record) {
  // A button that was given no mail number leaves every mail to HButton.
  if (m_mailId > 0 && record.mailId == m_mailId) {
    // The parent gets this button's address later, not within this call, so the button must still
    // exist when the notice arrives.
    NotifyParentAsync(WN_CLICK, 0, reinterpret_cast<intptr_t>(this));
    return;
  }
  HButton::OnMail(record);
}
