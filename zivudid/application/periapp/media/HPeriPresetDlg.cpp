#include "zivudid/application/periapp/media/HPeriPresetDlg.h"

#include <algorithm>

#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

namespace {

constexpr int32_t kWidth = 824, kHeight = 738;

const char* TypeText(int32_t type) {
  switch (type) {
    case PRINT_SERVICE_REPORT: return "Report Print";
    case PRINT_SERVICE_DIGITAL: return "Digital Image Print";
    case PRINT_SERVICE_ANALOG: return "Analog Image Print";
    default: return "N/A";
  }
}

}  // namespace

HPeriPresetDlg::HPeriPresetDlg(HObject* parent)
    : HBaseDialog(parent, kId, (1368 - kWidth) / 2, 15, kWidth, kHeight, GetDialogFactory(0)), m_editor(this) {
  CreateChildMailQueue(32);
  SetTitle(Translate("Printer"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_list = f->CreateListView(this, kServiceList, 20, 40, 560, 192);
  m_list->SetSelectionMode(1);
  const int16_t w = static_cast<int16_t>(m_list->GetWidth());
  const int16_t widths[] = {int16_t(w / 4), int16_t(w / 6), int16_t(w / 3), int16_t(w / 6), int16_t(w / 12)};
  const char* titles[] = {Translate("Service Name"), Translate("Service Type"), Translate("Printer"),
                          Translate("Status"), Translate("Default")};
  m_list->SetHeaderTitles(5, widths, titles);
  m_list->Show();
  m_name = f->CreateEditBox(this, kNameBox, 20, 250, 300, 24);
  m_name->SetMaxLength(127);
  m_name->Show();
  // The spooler's printers, and the page device's own file printer.
  GetPrintSpooler().ListPrinters(m_printers);
  m_printers.insert(m_printers.begin(), kFilePrinterName);
  std::vector<std::string> papers;
  for (const HPrinterPaper& p : BuiltInPapers()) papers.push_back(Translate(p.name.c_str()));
  const struct {
    int32_t id, x, y, width;
    std::vector<std::string> items;
  } combos[] = {{kTypeBox, 340, 250, 240, {Translate("Digital Image Print"), Translate("Analog Image Print")}},
                {kPrinterBox, 140, 300, 300, m_printers},
                {kPaperBox, 140, 340, 200, papers},
                {kOrientationBox, 140, 380, 200, {Translate("Landscape"), Translate("Portrait")}}};
  for (const auto& c : combos) {
    HComboBox* box = f->CreateComboBox(this, c.id, c.x, c.y, c.width, 24);
    for (const std::string& item : c.items) box->InsertItem(item.c_str(), -1, 0, nullptr, 0);
    box->SetCurSel(0);
    box->Show();
    m_combos.push_back(box);
  }
  const struct {
    int32_t y;
    const char* text;
  } labels[] = {{300, "Printer"}, {340, "Paper Size"}, {380, "Paper orientation"}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(this, 0, 20, l.y, 110, 24);
    label->SetText(Translate(l.text));
    label->Show();
  }
  m_size = f->CreateLabel(this, kSizeText, 360, 340, 220, 24);
  m_size->Show();
  const struct {
    int32_t id, x, y;
    const char* text;
  } buttons[] = {{kAddButton, 600, 250, "Add Service"},        {kRemoveButton, 600, 92, "Remove Service"},
                 {kDefaultButton, 600, 144, "Default Print Service"}, {kOkButton, 600, 380, "OK"},
                 {kApply, 644, 672, "Apply"},                  {DIALOG_CANCEL_ID, 494, 672, "Cancel"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, b.y, 150, 45);
    button->SetText(Translate(b.text));
    button->Show();
  }
  FillList(0);
}

HComboBox* HPeriPresetDlg::GetCombo(int32_t id) const {
  for (HComboBox* c : m_combos)
    if (c->GetObjectId() == id) return c;
  return nullptr;
}

int32_t HPeriPresetDlg::SelectedService() const {
  const int32_t row = m_list->GetFirstSelectedIndex();
  return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : -1;
}

void HPeriPresetDlg::FillList(int32_t selectIndex) {
  m_list->DeleteAllItems();
  m_rows = m_editor.Services();
  int32_t selectRow = 0;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const int32_t i = m_rows[r];
    const std::string name = m_editor.Name(i);
    const auto* printer = reinterpret_cast<const char*>(m_editor.Entry(i) + PRINT_ENTRY_PRINTER);
    const int32_t type = m_editor.Word(i, PRINT_ENTRY_TYPE);
    const bool known = !*printer || std::find(m_printers.begin(), m_printers.end(), printer) != m_printers.end();
    const char* status = type == PRINT_SERVICE_ANALOG ? "N/A" : known ? "Ready" : "Fail to open";
    // Character 25 marks the default service.
    const char mark[2] = {m_editor.Word(i, PRINT_ENTRY_DEFAULT) == 1 ? '\x19' : '\0', '\0'};
    const char* texts[] = {name.c_str(), Translate(TypeText(type)), printer, Translate(status), mark};
    auto* row = new HListItem(5, texts);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
    if (i == selectIndex) selectRow = static_cast<int32_t>(r);
  }
  m_list->Refresh(0);
  if (!m_rows.empty()) m_list->SetCurSel(selectRow, true);
  ShowService(SelectedService());
}

void HPeriPresetDlg::ShowService(int32_t index) {
  if (index < 0) return;
  const auto* printer = reinterpret_cast<const char*>(m_editor.Entry(index) + PRINT_ENTRY_PRINTER);
  const auto at = std::find(m_printers.begin(), m_printers.end(), *printer ? printer : kFilePrinterName);
  if (at != m_printers.end()) GetCombo(kPrinterBox)->SetCurSel(static_cast<int16_t>(at - m_printers.begin()));
  const std::vector<HPrinterPaper>& papers = BuiltInPapers();
  for (size_t p = 0; p < papers.size(); ++p)
    if (papers[p].code == m_editor.Word(index, PRINT_ENTRY_PAPER_CODE)) GetCombo(kPaperBox)->SetCurSel(int16_t(p));
  GetCombo(kOrientationBox)->SetCurSel(m_editor.Word(index, PRINT_ENTRY_ORIENTATION) == 2 ? 0 : 1);
  m_size->SetText(PaperSizeText(m_editor.Word(index, PRINT_ENTRY_WIDTH), m_editor.Word(index, PRINT_ENTRY_HEIGHT)).c_str());
}

void HPeriPresetDlg::TakeBoxes(int32_t index) {
  if (m_editor.Word(index, PRINT_ENTRY_TYPE) == PRINT_SERVICE_ANALOG) return;
  const int16_t printer = GetCombo(kPrinterBox)->GetCurSel();
  if (printer > 0) m_editor.SetPrinter(index, m_printers[static_cast<size_t>(printer)]);
  if (printer == 0) m_editor.SetPrinter(index, "");
  const int16_t paper = std::max<int16_t>(0, GetCombo(kPaperBox)->GetCurSel());
  // The orientation first: the paper's size is stored turned for it.
  m_editor.SetOrientation(index, GetCombo(kOrientationBox)->GetCurSel() == 0 ? 2 : 1);
  m_editor.SetPaper(index, BuiltInPapers()[static_cast<size_t>(paper)]);
  // Our page device prints to the edge of the sheet: no unprintable edge.
  int32_t margins[4] = {};
  if (MarginsFromPrinter({300, 300, 0, 0, 1, 1, 1, 1}, margins)) m_editor.SetMargins(index, margins);
}

void HPeriPresetDlg::Refuse(const char* text) { ShowErrorBoxUi(Translate(text)); }

void HPeriPresetDlg::Press(int32_t buttonId) {
  const int32_t selected = SelectedService();
  switch (buttonId) {
    case kAddButton: {
      const char* error = nullptr;
      const int32_t type = GetCombo(kTypeBox)->GetCurSel() == 1 ? HPrintServiceEditor::kAnalog : HPrintServiceEditor::kDigital;
      const int32_t index = m_editor.Add(type, m_name->GetText() ? m_name->GetText() : "", &error);
      if (index < 0) {
        Refuse(error);
        return;
      }
      FillList(index);
      return;
    }
    case kRemoveButton:
      if (selected > 0 && ShowConfirmBoxUi(Translate("Are you sure you want to delete selected items?"),
                                           Translate("Confirm"), Translate("OK"), Translate("Cancel")))
        m_editor.Remove(selected);
      FillList(0);
      return;
    case kDefaultButton:
      if (selected > 0) m_editor.MakeDefault(selected);
      FillList(selected);
      return;
    case kOkButton:
    case kApply:
      if (selected >= 0) {
        TakeBoxes(selected);
        m_editor.Save(selected);
        FillList(selected);
      }
      if (buttonId == kApply) EndDialog(DIALOG_OK);
      return;
    default: return;
  }
}

void HPeriPresetDlg::OnChildMail(HChildMessage& record) {
  if (record.senderId == kServiceList && record.mailId == LV_MAIL_SELECTION) {
    ShowService(SelectedService());
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId != DIALOG_CANCEL_ID) {
    Press(record.senderId);
    return;
  }
  if (EndByButtons(record, kApply, DIALOG_CANCEL_ID)) return;
  HBaseDialog::OnChildMail(record);
}
