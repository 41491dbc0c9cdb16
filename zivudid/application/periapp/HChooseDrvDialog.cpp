/*
 * Lets the user pick a USB drive and mails the choice to the USB manager. The constructor creates
 * the controls and then calls BuildList, which fills the combo box and m_choices in step, so a
 * combo index is also an index into m_choices. OnChildMail keeps m_selected up to date and uses it
 * when OK is clicked.
 */
#include "zivudid/application/periapp/HChooseDrvDialog.h"

#include <string>

#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

namespace {
// Used to centre the dialog: (1368 - 500) / 2 = 434 and (768 - 200) / 2 = 284.
constexpr int32_t kRemoveScreenW = 1368, kRemoveScreenH = 768;
}  // namespace

HChooseDrvDialog::HChooseDrvDialog(bool withUsbCdrom)
    : HBaseDialog(nullptr, kId, (kRemoveScreenW - kWidth) / 2, (kRemoveScreenH - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(8);
  SetTitle(Translate("Remove USB Device"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const int32_t w = GetWidth(), h = GetHeight();
  HLabel* label = f->CreateLabel(this, kLabelId, 20, 40, w - 40, 23);
  label->SetText(Translate("Please choose a drive to remove"));
  label->Show();
  m_combo = f->CreateComboBox(this, kComboId, 20, 78, w - 40, 23);
  m_combo->Show();
  const struct {
    int32_t id, x;
    // At width 500 the buttons start at 234 and 367; being 113 wide, they leave 20 between them
    // and 20 at the right edge.
    const char* text;
  } buttons[] = {{kOkId, w - 266, "OK"}, {kCancelId, w - 133, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, h - 63, 113, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // Comes last because it inserts into m_combo.
  BuildList(withUsbCdrom);
}

void HChooseDrvDialog::BuildList(bool withUsbCdrom) {
  UsbDriveEntry table[kUsbDriveEntries];
  // The table is a local passed by address and read right after, so it has to be filled by the
  // time SendMail returns.
  SendMail(HUsbMng::kId, USB_MAIL_DRIVE_TABLE, 0, reinterpret_cast<intptr_t>(table));
  const auto eligible = [&](const UsbDriveEntry& e) { return e.type == 0 || e.type == 1 || (e.type == 2 && withUsbCdrom); };
  // Collects the letters of each shared disk, indexed by disk number: volumes E and F on one disk
  // give "E:F:".
  std::string groups[26];
  for (const UsbDriveEntry& e : table)
    if (eligible(e) && e.shared && e.diskNumber >= 0 && e.diskNumber < 26)
      groups[e.diskNumber] += std::string(1, e.letter) + ":";
  for (const UsbDriveEntry& e : table) {
    if (!eligible(e) || e.shared) continue;
    const std::string item = std::string(e.name) + "(" + e.letter + ":)";
    m_combo->InsertItem(item.c_str(), m_combo->GetCount(), 0, nullptr, 0);
    // Must stay paired with the InsertItem above, or OK would remove a different drive from the
    // one shown.
    m_choices.push_back({e.letter, 0, 255});
  }
  for (int32_t disk = 0; disk < 26; ++disk) {
    if (groups[disk].empty()) continue;
    for (const UsbDriveEntry& e : table)
      if (eligible(e) && e.shared && e.diskNumber == disk) {
        const std::string item = std::string(e.name) + "(" + groups[disk] + ")";
        m_combo->InsertItem(item.c_str(), m_combo->GetCount(), 0, nullptr, 0);
        m_choices.push_back({' ', 1, disk});
        // The first matching volume lends its name to the whole disk, which is listed once.
        break;
      }
  }
  // The first item is preselected, so OK works without touching the combo box.
  m_selected = 0;
  m_combo->SetCurSel(0);
}

void HChooseDrvDialog::OnChildMail(HChildMessage& r) {
  if (r.senderId == kComboId && (r.mailId == COMBO_MAIL_CHOSEN || r.mailId == COMBO_NOTIFY_SELECTION)) {
    m_selected = m_combo->GetCurSel();
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kOkId) {
    UsbRemoveChoice choice;
    // With an empty list or a negative selection the default-constructed choice is sent.
    if (m_selected >= 0 && static_cast<size_t>(m_selected) < m_choices.size()) choice = m_choices[m_selected];
    SendMail(HUsbMng::kId, USB_MAIL_REMOVE, 0, reinterpret_cast<intptr_t>(&choice));
    EndDialog(DIALOG_OK);
    return;
  }
  if (r.mailId == WN_CLICK && r.senderId == kCancelId) {
    EndDialog(DIALOG_CANCEL);
    return;
  }
  HBaseDialog::OnChildMail(r);
}
