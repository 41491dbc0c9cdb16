/*
 * Lets the user edit the peripheral presets in a dialog of four tabs and runs three of them here:
 * print services, recorder and display. The recorder and display tabs hold their own copies of one
 * preset record, fetched by mail; a chosen list row changes the copy, and Store mails parts of it
 * back. The printer tab shares its editor and printer list with a service page, whose attribute
 * controls are children of the tab and must be dropped before the tab's other children go. Apply
 * stores the recorder, the display and then the printers. Colour temperature, brightness and a
 * factory load take effect before Apply, so Cancel has to put them back.
 */
#include "zivudid/application/periapp/media/HPeriPresetDlg.h"
#include "zivudid/application/periapp/media/HPrintDriver.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HPowerIds.h"
#include "zivudid/application/periapp/brightness/HBrightnessSetting.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/periapp/media/HPrnSrvSelectDlg.h"
#include "zivudid/application/preset/HPeripheralPresets.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"
#include "zivudid/peripheral/file/HByteOrder.h"

namespace {

// The dialog is centred on a width of 1368, so its left edge lies at (1368 - 824) / 2 = 272.
constexpr int32_t kWidth = 824, kHeight = 738;
// The part number for the record as a whole: it goes with the get mail, which fills a buffer of
// kPeriPresetSize bytes, and with the store mail when Cancel puts the backup back. The tabs' Store
// methods send smaller parts.
constexpr uint16_t kWholeRecord = 15;

// Answers the untranslated key, so callers pass it through Translate. An unknown type gives "N/A"
// and not null.
const char* TypeText(int32_t type) {
  switch (type) {
    case PRINT_SERVICE_REPORT: return "Report Print";
    case PRINT_SERVICE_DIGITAL: return "Digital Image Print";
    case PRINT_SERVICE_ANALOG: return "Analog Image Print";
    default: return "N/A";
  }
}

// Searches by object id and answers null for an unknown id or before the boxes are made, since the
// pages clear their vectors first.
HComboBox* FindCombo(const std::vector<HComboBox*>& combos, int32_t id) {
  for (HComboBox* c : combos)
    if (c->GetObjectId() == id) return c;
  return nullptr;
}

// Takes the untranslated key and translates it here; a caller that translated first would have the
// text looked up twice.
void Refuse(const char* text) { ShowErrorBoxUi(Translate(text)); }

// The recorder tab's lists: the record word each writes and the value each
// row stands for.
struct RecorderList {
  int32_t id;
  // Byte offset in the record of a 32-bit little-endian word.
  uint32_t offset;
  const char* label;
  std::vector<const char*> rows;
  // Runs parallel to rows and must have the same length: row 3 of the baud rate list, "9600",
  // stores values[3] = 9600.
  std::vector<int32_t> values;
};
// Built once at the first call and not changed afterwards, so the pointers FindRecorderList hands
// out stay good. Creating, selecting and choosing all walk this one table; a new list needs just a
// new line in it, unless its place differs from the DVR group's.
const std::vector<RecorderList>& RecorderLists() {
  static const std::vector<RecorderList> lists = {
      {HDVDPresetPage::kInputChannel, 60, "Input Channel", {"S-Video", "Video"}, {0, 1}},
      {HDVDPresetPage::kOutputMode, 48, "Output Mode", {"PAL", "NTSC"}, {0, 1}},
      {HDVDPresetPage::kRecordQuality, 56, "Record Quality", {"HQ(1 hr.)", "SP(2 hr.)", "EP(4 hr.)", "LP(6 hr.)"}, {0, 1, 2, 3}},
      {HDVDPresetPage::kLanguage, 52, "Interface Language", {"English", "Chinese"}, {0, 1}},
      {HDVDPresetPage::kMedium, 64, "Medium Type", {"Compact disc", "Hard disk"}, {0, 1}},
      {HDVDPresetPage::kBaudRate, PERI_BAUD_RATE, "Serial Bound Rate", {"1200", "2400", "4800", "9600", "19200"},
       {1200, 2400, 4800, 9600, 19200}},
      {HDVDPresetPage::kCurrentRecorder, PERI_CURRENT_RECORDER, "Current recorder", {"None", "DVR", "VCR"}, {0, 1, 2}},
  };
  return lists;
}
// Null means the id is no recorder list, which is how IsOwnList tells the tab's lists from other
// controls.
const RecorderList* FindRecorderList(int32_t id) {
  for (const RecorderList& l : RecorderLists())
    if (l.id == id) return &l;
  return nullptr;
}

}  // namespace

// Keeps the order of the names, because a printer's index here becomes its row in the printer box.
std::vector<_TEXT_PRINTER_INFO> OfferedPrinters(const std::vector<std::string>& names) {
  std::vector<_TEXT_PRINTER_INFO> offered;
  for (const std::string& name : names) {
    if (name.find("fax") != std::string::npos || name.find("FAX") != std::string::npos || name == "PDFCreator") continue;
    // A name that does not fit is left out, not cut: names are later compared whole, and a
    // shortened one would match no queue of the spooler.
    if (name.empty() || name.size() >= sizeof(_TEXT_PRINTER_INFO::name)) continue;
    _TEXT_PRINTER_INFO info;
    // Copies the characters without an ending zero, which has to come from the struct's initial
    // contents. The length test above leaves at least one byte for it.
    std::memcpy(info.name, name.data(), name.size());
    offered.push_back(info);
  }
  return offered;
}

// Compares the driver, without regard to case, with the entries of a list separated by semicolons.
// Whole entries must match, and blanks around an entry count as part of it. Without the setting,
// or with an empty driver name, the answer is false.
bool IsDedicatedVideoPrinter(const std::string& driver) {
  const char* listed = HEnvironmentConfig::Instance().GetValue("VIDEO_PRINTER_DRIVERS");
  if (!listed || driver.empty()) return false;
  const auto lower = [](std::string t) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 may be.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
  };
  const std::string want = lower(driver);
  std::string names = listed;
  // With the list "A;b" the first turn takes 0 to 1, "A", the second starts at 2 and takes "b" up
  // to the end at 3, and the next start, 4, ends the loop. An empty entry matches nothing, since
  // an empty driver was turned away above.
  for (size_t at = 0; at <= names.size();) {
    const size_t end = std::min(names.find(';', at), names.size());
    if (lower(names.substr(at, end - at)) == want) return true;
    at = end + 1;
  }
  return false;
}

// ---- the printer tab ----

HTextPrinterPresetPage::HTextPrinterPresetPage(HObject* asker) : HAbstractPage(kPageId), m_editor(asker) {
  // The printers are read before the service page exists, because BuildAttributes fills the
  // printer box from this list.
  RefreshPrinters();
}

HTextPrinterPresetPage::~HTextPrinterPresetPage() = default;

void HTextPrinterPresetPage::CreateContent() {
  // The service page in the tab's own page control: the tab keeps the
  // tables and the printers, the page edits them.
  m_pages = GetDialogFactory(0)->CreatePageCtrl(this, kServicePages, 14, 20, 722, 280);
  // The page takes this tab by reference and works on its editor and its printer list, so it must
  // not outlive the tab.
  m_service = new HPrintService(*this);
  m_pages->AddPage(Translate("Print Service"), m_service);
  m_pages->SetCurrentPage(m_service);
  m_pages->Show();
}

void HTextPrinterPresetPage::ReleaseContent() {
  // The service's attributes are this tab's children: they go now, before
  // the tab's children are deleted with the service page among them.
  if (m_service) m_service->DropAttributes();
  // Just forgotten here, as the pages are deleted with the tab's children. From now on the getters
  // answer null or -1, and Store saves the editor directly.
  m_service = nullptr;
  m_pages = nullptr;
}

void HTextPrinterPresetPage::OnPageShown() {
  if (m_service) m_service->OnPageShown();
}

void HTextPrinterPresetPage::OnPageLeaving() {
  if (m_service) m_service->OnPageLeaving();
}

void HTextPrinterPresetPage::OnChildMail(HChildMessage& record) {
  // Notices of the service's attributes, which lie on this tab; what the
  // service does not take goes on from here.
  if (m_service && m_service->HoldsControl(record.senderId) && m_service->TakeNotice(record)) return;
  HAbstractPage::OnChildMail(record);
}

// This and the calls below pass through to the service page. While the tab has no content they
// answer null, or -1 for the selected service, and Press does nothing.
HGroupBox* HTextPrinterPresetPage::GetOrientation() const {
  return m_service ? m_service->GetOrientation() : nullptr;
}

HListView* HTextPrinterPresetPage::GetList() const { return m_service ? m_service->GetList() : nullptr; }
HComboBox* HTextPrinterPresetPage::GetCombo(int32_t id) const { return m_service ? m_service->GetCombo(id) : nullptr; }
HEditBox* HTextPrinterPresetPage::GetNameBox() const { return m_service ? m_service->GetNameBox() : nullptr; }
int32_t HTextPrinterPresetPage::SelectedService() const { return m_service ? m_service->SelectedService() : -1; }
void HTextPrinterPresetPage::Press(int32_t buttonId) {
  if (m_service) m_service->Press(buttonId);
}

// Without the page there are no boxes to take over, so the editor saves what it holds; 0 is also
// what the service page passes when no row is selected.
void HTextPrinterPresetPage::Store() {
  if (m_service) m_service->Store();
  else m_editor.Save(0);
}

// The editor is read again first, because Refill draws the list and the attributes from it.
void HTextPrinterPresetPage::Reload() {
  m_editor.Reload();
  if (m_service) m_service->Refill();
}

// ---- the service page ----

HPrintService::HPrintService(HTextPrinterPresetPage& owner)
    : HAbstractPage(kPageId), m_owner(owner), m_editor(owner.Editor()), m_printers(owner.Printers()) {}

// Decides in a fixed order: an analog service has no queue and shows "N/A", a service without a
// printer or with the file printer is "Ready" without asking the spooler, and the spooler is asked
// just for names in the printer list. A stored name that is no longer in that list shows "Fail to
// open".
std::string HPrintService::ServiceStatus(int32_t index) const {
  // Points into the editor's entry at the zero-ended printer name; it is not a copy.
  const auto* printer = reinterpret_cast<const char*>(m_editor.Entry(index) + PRINT_ENTRY_PRINTER);
  if (m_editor.Word(index, PRINT_ENTRY_TYPE) == PRINT_SERVICE_ANALOG) return Translate("N/A");
  const bool known = std::any_of(m_printers.begin(), m_printers.end(),
                                 [&](const _TEXT_PRINTER_INFO& p) { return std::strcmp(p.name, printer) == 0; });
  // No printer of its own: the report printer the page device resolves.
  if (!*printer || std::strcmp(printer, kFilePrinterName) == 0) return Translate("Ready");
  return Translate(known ? PrinterStateText(GetPrintSpooler(), printer) : "Fail to open");
}

// Runs from the timer and rewrites just the status column, so the selection and the boxes being
// edited stay as they are. Rows are bounded both by m_rows and by the list's own count.
void HPrintService::UpdateStatus() {
  if (!m_list) return;
  for (size_t r = 0; r < m_rows.size() && static_cast<int32_t>(r) < m_list->GetItemCount(); ++r)
    m_list->SetItemText(3, static_cast<int32_t>(r), ServiceStatus(m_rows[r]).c_str());
  m_list->Refresh(0);
}

HPrintService::~HPrintService() = default;

void HPrintService::OnPageShown() {
  // Made at the first showing and used again after that. The callback holds a bare this, so the
  // timer must not run on after the page is gone.
  if (!m_timer) m_timer = std::make_unique<HPrinterStateTimer>([this] { UpdateStatus(); });
  m_timer->Start();
}

void HPrintService::OnPageLeaving() {
  // Stops the timer but keeps it, so that a page out of sight does not go on asking the spooler
  // and the next showing starts it again.
  if (m_timer) m_timer->Stop();
}

// The file printer's place at index 0 is a rule other code relies on: TakeBoxes stores row 0 as an
// empty name, and ShowService turns an empty name back into that printer. If the spooler adds no
// names, the file printer is still offered.
void HTextPrinterPresetPage::RefreshPrinters() {
  // The page device's own file printer first, then the spooler's queues.
  std::vector<std::string> names{kFilePrinterName};
  std::vector<std::string> spooled;
  GetPrintSpooler().ListPrinters(spooled);
  names.insert(names.end(), spooled.begin(), spooled.end());
  m_printers = OfferedPrinters(names);
}

namespace {

// The service page sits in its page control at the tab's top; the selected
// service's attributes lie in a group under that control, placed from the
// control's lower left corner.
constexpr int32_t kAttributeX = 14, kAttributeY = 300;
// The margin boxes lie 22 and 54 below this line. The group is 85 high and so ends at 138 + 85 =
// 223, above the OK button at 230.
constexpr int32_t kMarginTop = 138;

}  // namespace

void HPrintService::CreateContent() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_list = f->CreateListView(this, kServiceList, 20, 20, 520, 192);
  m_list->SetSelectionMode(1);
  const int16_t w = static_cast<int16_t>(m_list->GetWidth());
  // The fractions 1/4, 1/6, 1/3, 1/6 and 1/12 add up to the whole width. At 520 they give 130, 86,
  // 173, 86 and 43, or 518 after rounding down.
  const int16_t widths[] = {int16_t(w / 4), int16_t(w / 6), int16_t(w / 3), int16_t(w / 6), int16_t(w / 12)};
  const char* titles[] = {Translate("Service Name"), Translate("Service Type"), Translate("Printer"),
                          Translate("Status"), Translate("Default#02")};
  m_list->SetHeaderTitles(5, widths, titles);
  m_list->Show();
  const struct {
    int32_t id, y;
    const char* text;
  } buttons[] = {{kAddButton, 20, "Add Service"}, {kRemoveButton, 72, "Remove Service"},
                 {kRenameButton, 123, "Rename Service"}, {kDefaultButton, 174, "Default Print Service"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, 546, b.y, 160, 38);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // The attributes are built before the list is filled, because FillList ends in ShowService,
  // which writes the selected service into them and returns at once while they do not exist.
  BuildAttributes();
  FillList(0);
}

// Makes the controls as children of the tab, not of this page, and keeps three lists of them:
// m_hosted for deleting them, m_typed for showing and hiding them by service type, and m_combos
// for finding a box by id. A control left out of m_hosted would not go with DropAttributes.
void HPrintService::BuildAttributes() {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  HGraphObject* host = &m_owner;
  // The positions below count from the attribute area's corner: X(120) is 134 and Y(30) is 330 on
  // the tab.
  const auto X = [](int32_t x) { return kAttributeX + x; };
  const auto Y = [](int32_t y) { return kAttributeY + y; };
  // What the tab holds of a control: the factory may wrap one (an edit box
  // in its scroll view), and the wrapper is what goes again.
  const auto hosted = [&](HGraphObject* w) {
    // Climbs until the parent is the tab itself; a control without a wrapper is its own top. The
    // caller gets back the control it passed in, so m_typed holds that one while m_hosted holds
    // the wrapper.
    HObject* top = w;
    while (top->GetParent() && top->GetParent() != host) top = top->GetParent();
    if (auto* g = dynamic_cast<HGraphObject*>(top)) m_hosted.push_back(g);
    return w;
  };
  // Which service types show a control: bit 0 the report, 1 a digital, 2 an
  // analog print; 0 never (the port, which no board here offers).
  enum : uint8_t { kReport = 1, kDigital = 2, kAnalog = 4, kPrinted = kReport | kDigital };
  m_typed.clear();
  // The groups first, so that their controls lie over them.
  HGroupBox* attributes = f->CreateGroupBox(host, kAttributeGroup, X(7), Y(4), 701, 272);
  attributes->SetText(Translate("Printer Attribute"));
  attributes->Show();
  hosted(attributes);
  // The margin group stands at the orientation's row and is flatter than
  // the rows around it would give it: a row higher, its caption ran through
  // the paper's size text, and the OK button under it keeps its place.
  HGroupBox* margins = f->CreateGroupBox(host, kMarginGroup, X(357), Y(kMarginTop), 337, 85);
  margins->SetText(Translate("Page Margin(mm)"));
  hosted(margins);
  m_typed.emplace_back(margins, kDigital);
  // The selected service's name and type, shown read-only: a new service
  // and a new name are asked for by their own dialog.
  m_type = f->CreateLabel(host, kTypeBox, X(120), Y(30), 200, 24);
  m_type->Show();
  hosted(m_type);
  m_name = f->CreateEditBox(host, kNameBox, X(440), Y(30), 250, 24);
  m_name->SetMaxLength(127);
  m_name->SetReadOnly(true);
  m_name->Show();
  hosted(m_name);
  std::vector<std::string> printers, papers;
  // A row in the printer box equals the index in m_printers, and a paper's row the index in
  // m_papers; later code turns one into the other without a search. Printer names go in as they
  // are, because they are the spooler's names, while the papers' names are translated.
  for (const _TEXT_PRINTER_INFO& p : m_printers) printers.emplace_back(p.name);
  m_papers = BuiltInPapers();
  for (const HPrinterPaper& p : m_papers) papers.push_back(Translate(p.name.c_str()));
  std::vector<std::string> counts, millimetres;
  // Row n stands for n + 1 rows or columns, so 3 columns are row 2.
  for (int i = 1; i <= 5; ++i) counts.push_back(std::to_string(i));
  // Row n stands for n millimetres, so a margin's row number is the value stored.
  for (int i = 0; i <= 50; ++i) millimetres.push_back(std::to_string(i));
  const struct {
    int32_t id, x, y, width;
    std::vector<std::string> items;
    uint8_t types;
  } combos[] = {{kPrinterBox, 120, 68, 280, printers, kPrinted},
                {kPaperBox, 119, 106, 281, papers, kPrinted},
                {kRowsBox, 120, 182, 60, counts, kDigital},
                {kColumnsBox, 205, 182, 60, counts, kDigital},
                {kAlignBox, 120, 220, 200, {Translate("Top Align"), Translate("Ends Align")}, kDigital},
                {kTopBox, 357 + 75, kMarginTop + 22, 70, millimetres, kDigital},
                {kBottomBox, 357 + 75, kMarginTop + 54, 70, millimetres, kDigital},
                {kLeftBox, 357 + 230, kMarginTop + 22, 70, millimetres, kDigital},
                {kRightBox, 357 + 230, kMarginTop + 54, 70, millimetres, kDigital},
                {kPrinterTypeBox, 120, 68, 280, {Translate("Black and White Printer"), Translate("Color Printer")}, kAnalog},
                {kPortBox, 120, 106, 280, {Translate("Front Port Select"), Translate("Back Port Select")}, 0}};
  m_combos.clear();
  for (const auto& c : combos) {
    HComboBox* box = f->CreateComboBox(host, c.id, X(c.x), Y(c.y), c.width, 24);
    for (const std::string& item : c.items) box->InsertItem(item.c_str(), -1, 0, nullptr, 0);
    box->SetCurSel(0);
    m_combos.push_back(box);
    // The box is not shown here: ShowControlsOf does that once a service's type is known. A mask
    // of 0, as for the port, keeps it hidden for every type.
    m_typed.emplace_back(hosted(box), c.types);
  }
  // The orientation's two buttons: 1 "Landscape", 2 "Portrait".
  m_orientation = f->CreateGroupBox(host, kOrientationBox, X(120), Y(140), 240, 32);
  m_orientation->SetBorder(0, 0);
  for (int32_t i = 0; i < 2; ++i) {
    // The two buttons are children of the orientation group and go with it, so they are not
    // entered in m_hosted themselves.
    HRadioButton* radio = f->CreateRadioButton(m_orientation, kOrientationBox + 1 + i, 120 * i, 2, 115, 28);
    radio->SetText(Translate(i == 0 ? "Landscape" : "Portrait"));
    radio->SetFocusIndex(i + 1);
    radio->Show();
  }
  m_typed.emplace_back(hosted(m_orientation), kDigital);
  const struct {
    int32_t id, x, y, width;
    const char* text;
    uint8_t types;
  } labels[] = {{32777, 10, 30, 105, "Service Type", kReport | kDigital | kAnalog},
                {32778, 340, 30, 95, "Service Name", kReport | kDigital | kAnalog},
                {32780, 20, 68, 95, "Printer", kPrinted},
                {32782, 20, 106, 95, "Paper Size", kPrinted},
                {32784, 10, 144, 105, "Paper orientation", kDigital},
                {32788, 10, 182, 105, "Rows*Columns", kDigital},
                {32790, 185, 182, 14, "*", kDigital},
                {32792, 10, 220, 105, "Vertical Align", kDigital},
                {32795, 357 + 20, kMarginTop + 22, 55, "Top", kDigital},
                {32796, 357 + 20, kMarginTop + 54, 55, "Bottom", kDigital},
                {32797, 357 + 170, kMarginTop + 22, 55, "Left", kDigital},
                {32798, 357 + 170, kMarginTop + 54, 55, "Right", kDigital},
                {32806, 10, 68, 105, "Printer Type", kAnalog},
                {32804, 10, 106, 105, "Port", 0}};
  for (const auto& l : labels) {
    HLabel* label = f->CreateLabel(host, l.id, X(l.x), Y(l.y), l.width, 24);
    label->SetText(Translate(l.text));
    m_typed.emplace_back(hosted(label), l.types);
  }
  // The size text also tells whether the attributes exist: ShowService, TakeBoxes and
  // TakePaperChoice return at once while this pointer is null.
  m_size = f->CreateLabel(host, kSizeText, X(420), Y(106), 200, 24);
  m_typed.emplace_back(hosted(m_size), kPrinted);
  HButton* ok = f->CreateButton(host, kOkButton, X(546), Y(230), 113, 38);
  ok->SetText(Translate("OK"));
  ok->Show();
  hosted(ok);
  // Forgets the type shown before. The new controls are not sorted by type yet, and ShowService
  // calls ShowControlsOf just when the service's type differs from this value.
  m_shownType = 255;
}

// Deletes in the reverse order of making, so the controls go before the groups under them. Both
// the tab and the page call it on release; the second call finds empty lists and does nothing. The
// pointers are cleared with the lists, because they would otherwise point at deleted controls.
void HPrintService::DropAttributes() {
  for (auto it = m_hosted.rbegin(); it != m_hosted.rend(); ++it) delete *it;
  m_hosted.clear();
  m_typed.clear();
  m_name = nullptr;
  m_type = nullptr;
  m_size = nullptr;
  m_orientation = nullptr;
  m_combos.clear();
}

// Id 0 counts as no control. The tab asks this first, so that notices of its other controls do not
// reach TakeNotice.
bool HPrintService::HoldsControl(int32_t id) const { return id != 0 && GetControl(id) != nullptr; }

// Looks in m_typed first, then at the name and type fields, which show for every type and so are
// not in it. The name box needs its own look because m_hosted may hold its wrapper instead. The
// last loop finds the rest, such as the OK button.
HGraphObject* HPrintService::GetControl(int32_t id) const {
  for (const auto& [w, types] : m_typed)
    if (w->GetObjectId() == id) return w;
  for (HGraphObject* w : {static_cast<HGraphObject*>(m_name), static_cast<HGraphObject*>(m_type)})
    if (w && w->GetObjectId() == id) return w;
  for (HGraphObject* w : m_hosted)
    if (w->GetObjectId() == id) return w;
  return nullptr;
}

// The list itself is not deleted here, just forgotten, since it is a child of this page.
void HPrintService::ReleaseContent() {
  DropAttributes();
  m_list = nullptr;
}

HComboBox* HPrintService::GetCombo(int32_t id) const { return FindCombo(m_combos, id); }

// Translates the selected list row into the editor's index through m_rows; the two need not be
// equal. The answer is -1 without a list, a selection or a matching row.
int32_t HPrintService::SelectedService() const {
  const int32_t row = m_list ? m_list->GetFirstSelectedIndex() : -1;
  return row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : -1;
}

// Reads the services again, rebuilds every row and then shows the selected service's attributes.
// selectIndex is an editor index, not a row; if no service has it, the first row is selected.
void HPrintService::FillList(int32_t selectIndex) {
  m_rows = m_editor.Services();
  if (!m_list) return;
  m_list->DeleteAllItems();
  int32_t selectRow = 0;
  for (size_t r = 0; r < m_rows.size(); ++r) {
    const int32_t i = m_rows[r];
    const std::string name = m_editor.Name(i);
    const auto* printer = reinterpret_cast<const char*>(m_editor.Entry(i) + PRINT_ENTRY_PRINTER);
    const int32_t type = m_editor.Word(i, PRINT_ENTRY_TYPE);
    const std::string status = ServiceStatus(i);
    // Character 25 marks the default service.
    const char mark[2] = {m_editor.Word(i, PRINT_ENTRY_DEFAULT) == 1 ? '\x19' : '\0', '\0'};
    // The order must match the header titles: name, type, printer, status, default mark.
    // UpdateStatus and TakeNotice write columns 2 and 3 by number.
    const char* texts[] = {name.c_str(), Translate(TypeText(type)), printer, status.c_str(), mark};
    auto* row = new HListItem(5, texts);
    row->SetOwner(m_list);
    m_list->InsertItem(row, -1);
    if (i == selectIndex) selectRow = static_cast<int32_t>(r);
  }
  m_list->Refresh(0);
  if (!m_rows.empty()) m_list->SetCurSel(selectRow, true);
  // With an empty list SelectedService answers -1, and ShowService leaves the attributes as they
  // are.
  ShowService(SelectedService());
}

// Turns the type into one bit and tests it against the mask of each control. For a digital service
// the bit is 2: the rows box (mask 2) and the printer box (mask 3) show, the printer type box
// (mask 4) hides. An unknown type gives 0 and hides every control in m_typed.
void HPrintService::ShowControlsOf(int32_t type) {
  const uint8_t bit = type == PRINT_SERVICE_REPORT ? 1 : type == PRINT_SERVICE_DIGITAL ? 2 : type == PRINT_SERVICE_ANALOG ? 4 : 0;
  // Hidden ones first: a box of one type may lie where another's shows. The
  // flag keeps them hidden when the page shows its children again.
  for (const auto& [control, types] : m_typed) {
    if (types & bit) continue;
    control->SetVisibleFlag(false);
    control->Hide();
  }
  for (const auto& [control, types] : m_typed) {
    if (!(types & bit)) continue;
    control->SetVisibleFlag(true);
    control->Show();
  }
  m_shownType = type;
}

void HPrintService::SelectLayout(int32_t index) {
  const auto select = [&](int32_t id, int32_t row) {
    // A stored value without a row leaves the box on the row it had, so a damaged entry cannot
    // select outside the list.
    if (HComboBox* box = GetCombo(id); box && row >= 0 && row < box->GetCount()) box->SetCurSel(static_cast<int16_t>(row));
  };
  // Rows and columns are stored from 1, the box counts from 0; a stored 0 becomes row -1 and is
  // passed over.
  select(kRowsBox, m_editor.Word(index, PRINT_ENTRY_ROWS) - 1);
  select(kColumnsBox, m_editor.Word(index, PRINT_ENTRY_COLUMNS) - 1);
  // "Ends Align" is stored as 2.
  select(kAlignBox, m_editor.Word(index, PRINT_ENTRY_ALIGNMENT) == 2 ? 1 : 0);
  // Just the low 16 bits are taken as millimetres: a margin of 12 selects row 12, and one above 50
  // has no row, so the box stays as it was.
  select(kTopBox, m_editor.Word(index, PRINT_ENTRY_TOP) & 0xFFFF);
  select(kBottomBox, m_editor.Word(index, PRINT_ENTRY_BOTTOM) & 0xFFFF);
  select(kLeftBox, m_editor.Word(index, PRINT_ENTRY_LEFT) & 0xFFFF);
  select(kRightBox, m_editor.Word(index, PRINT_ENTRY_RIGHT) & 0xFFFF);
  select(kPrinterTypeBox, m_editor.Word(index, PRINT_ENTRY_ANALOG_TYPE));
  select(kPortBox, m_editor.Word(index, PRINT_ENTRY_ANALOG_PORT));
}

// The reverse of SelectLayout, for one box: the chosen row goes into the selected service's entry
// at once. It writes the editor's entry and does not call Save.
void HPrintService::TakeLayoutBox(int32_t id, int32_t row) {
  const int32_t index = SelectedService();
  if (index < 0 || row < 0) return;
  switch (id) {
    case kRowsBox: m_editor.SetLayoutWord(index, PRINT_ENTRY_ROWS, row + 1); return;
    case kColumnsBox: m_editor.SetLayoutWord(index, PRINT_ENTRY_COLUMNS, row + 1); return;
    case kAlignBox: m_editor.SetLayoutWord(index, PRINT_ENTRY_ALIGNMENT, row == 1 ? 2 : 0); return;
    case kPortBox: m_editor.SetLayoutWord(index, PRINT_ENTRY_ANALOG_PORT, row); return;
    case kPrinterTypeBox: {
      m_editor.SetLayoutWord(index, PRINT_ENTRY_ANALOG_TYPE, row);
      // The analog service's printer is the kind of printer it drives.
      const char* kinds[] = {"Black and White Printer", "Color Printer"};
      // The translated kind is written into the entry's printer name, so the list's printer column
      // shows it. FillList then redraws the row and keeps this service selected.
      m_editor.SetPrinter(index, Translate(kinds[row == 1 ? 1 : 0]));
      FillList(index);
      return;
    }
    default: {
      // Each margin box stores all four as they stand.
      int32_t margins[4] = {};
      // SetMargins takes its four values in this order: left, right, top, bottom. A box that is
      // missing or has no row chosen counts as 0.
      const int32_t boxes[] = {kLeftBox, kRightBox, kTopBox, kBottomBox};
      for (int i = 0; i < 4; ++i)
        if (HComboBox* box = GetCombo(boxes[i])) margins[i] = std::max<int32_t>(0, box->GetCurSel());
      m_editor.SetMargins(index, margins);
      return;
    }
  }
}

// Writes one service into the attribute controls. The layout boxes come before the analog test
// because the printer type belongs to an analog service; printer, paper, orientation and size
// follow for the other types.
void HPrintService::ShowService(int32_t index) {
  if (index < 0 || !m_size) return;
  const int32_t type = m_editor.Word(index, PRINT_ENTRY_TYPE);
  if (type != m_shownType) ShowControlsOf(type);
  m_name->SetText(m_editor.Name(index).c_str());
  m_type->SetText(Translate(TypeText(type)));
  SelectLayout(index);
  if (type == PRINT_SERVICE_ANALOG) return;
  const auto* printer = reinterpret_cast<const char*>(m_editor.Entry(index) + PRINT_ENTRY_PRINTER);
  // An empty name stands for the file printer, so that row is the one selected.
  const char* want = *printer ? printer : kFilePrinterName;
  for (size_t p = 0; p < m_printers.size(); ++p)
    if (std::strcmp(m_printers[p].name, want) == 0) GetCombo(kPrinterBox)->SetCurSel(static_cast<int16_t>(p));
  // Comes before the paper is selected, because it empties the paper box and replaces m_papers.
  // For a dedicated video printer it also writes that printer's default paper into the entry, so
  // the entry is read again below.
  FillPapers(printer, index);
  for (size_t p = 0; p < m_papers.size(); ++p)
    if (m_papers[p].code == m_editor.Word(index, PRINT_ENTRY_PAPER_CODE)) GetCombo(kPaperBox)->SetCurSel(int16_t(p));
  // Landscape (2) checks the first button, portrait (1) the second.
  const int32_t orientation = m_editor.Word(index, PRINT_ENTRY_ORIENTATION);
  // A stored value that is neither 1 nor 2 leaves both buttons unchecked.
  m_orientation->SetCheckedIndex(orientation == 2 ? 1 : orientation == 1 ? 2 : 0);
  m_size->SetText(PaperSizeText(m_editor.Word(index, PRINT_ENTRY_WIDTH), m_editor.Word(index, PRINT_ENTRY_HEIGHT)).c_str());
}

// Carries printer, orientation and paper from the boxes into the entry. The margins are set from
// the paper's edges afterwards, unless nothing they depend on was seen to change. An analog
// service has none of these boxes and is left alone.
void HPrintService::TakeBoxes(int32_t index) {
  if (!m_size || m_editor.Word(index, PRINT_ENTRY_TYPE) == PRINT_SERVICE_ANALOG) return;
  const int16_t printer = GetCombo(kPrinterBox)->GetCurSel();
  // Row 0 is the page device's file printer, stored as no printer.
  if (printer > 0 && static_cast<size_t>(printer) < m_printers.size())
    m_editor.SetPrinter(index, m_printers[static_cast<size_t>(printer)].name);
  if (printer == 0) m_editor.SetPrinter(index, "");
  // A box without a chosen row, -1, counts as the first paper.
  const int16_t paper = std::max<int16_t>(0, GetCombo(kPaperBox)->GetCurSel());
  const std::vector<uint8_t> before(m_editor.Entry(index), m_editor.Entry(index) + PRINT_ENTRY_ROWS);
  const int32_t orientationBefore = m_editor.Word(index, PRINT_ENTRY_ORIENTATION);
  // The orientation first: the paper's size is stored turned for it.
  const int32_t button = m_orientation->GetCheckedIndex();
  // With neither button checked the stored orientation stays.
  if (button == 1 || button == 2) m_editor.SetOrientation(index, button == 1 ? 2 : 1);
  // The list can be empty for a dedicated video printer, which gets no built-in papers in place of
  // its own; the entry then keeps its paper and margins.
  if (m_papers.empty()) return;
  // The row is held to the last paper in case the box and m_papers differ in length.
  const HPrinterPaper& chosen = m_papers[std::min<size_t>(static_cast<size_t>(paper), m_papers.size() - 1)];
  const int32_t paperBefore = m_editor.Word(index, PRINT_ENTRY_PAPER_CODE);
  m_editor.SetPaper(index, chosen);
  // The margins the user chose stay until the printer, paper or
  // orientation changes.
  if (std::equal(before.begin(), before.end(), m_editor.Entry(index)) && paperBefore == chosen.code &&
      orientationBefore == m_editor.Word(index, PRINT_ENTRY_ORIENTATION))
    return;
  // The printer's unprintable edges on that paper (none for our own page
  // device, which prints to the edge of the sheet).
  int32_t margins[4] = {};
  MarginsFromEdges(chosen.edges, margins);
  m_editor.SetMargins(index, margins);
}

// Fills m_papers and the paper box for a printer. The papers come from the spooler and are
// filtered by OfferedPapers; if none are left, the built-in ones stand in, except for a dedicated
// video printer. The box ends on row 0, so callers that want the stored paper must select it
// afterwards.
void HPrintService::FillPapers(const std::string& printer, int32_t index) {
  std::vector<HSpoolPaper> spooled;
  std::vector<HPrinterPaper> papers;
  // The spooler is not asked for the file printer or an empty name, which have no queue. A printer
  // whose papers could not be listed is not treated as dedicated.
  const bool asked = !printer.empty() && printer != kFilePrinterName && GetPrintSpooler().ListPapers(printer, spooled);
  HPrinterDriverInfo driver;
  const bool dedicated = asked && GetPrintSpooler().GetPrinterDriver(printer, driver) && IsDedicatedVideoPrinter(driver.model);
  // Until a paper is marked as the default, the first one listed counts as it; if several are
  // marked, the last one wins.
  int32_t defaultCode = spooled.empty() ? 0 : spooled.front().code;
  for (const HSpoolPaper& s : spooled) {
    papers.push_back({s.code, s.name, s.width, s.height, {s.edges[0], s.edges[1], s.edges[2], s.edges[3]}});
    if (s.isDefault) defaultCode = s.code;
  }
  papers = OfferedPapers(papers);
  m_papers = papers.empty() && !dedicated ? BuiltInPapers() : papers;
  HComboBox* box = GetCombo(kPaperBox);
  if (!box) return;
  box->DeleteAllItems();
  for (const HPrinterPaper& p : m_papers) box->InsertItem(Translate(p.name.c_str()), -1, 0, nullptr, 0);
  box->SetCurSel(0);
  // A dedicated video printer prints on its own default paper, so the user cannot choose another.
  box->SetEnabled(!dedicated);
  // With a negative index there is no service to write to, and the box alone is filled.
  if (!dedicated || index < 0) return;
  // If OfferedPapers dropped the default paper, nothing matches: the box stays on row 0 and the
  // entry is not changed.
  for (size_t p = 0; p < m_papers.size(); ++p)
    if (m_papers[p].code == defaultCode) {
      m_editor.SetPaper(index, m_papers[p]);
      box->SetCurSel(static_cast<int16_t>(p));
    }
}

void HPrintService::TakePaperChoice() {
  const int32_t index = SelectedService();
  if (index < 0 || !m_size || m_editor.Word(index, PRINT_ENTRY_TYPE) == PRINT_SERVICE_ANALOG) return;
  // Stores the boxes first and then shows the result: the size may have been turned for the
  // orientation, and the margins may have been set anew, so the size text and the layout boxes are
  // read back from the entry.
  TakeBoxes(index);
  m_size->SetText(PaperSizeText(m_editor.Word(index, PRINT_ENTRY_WIDTH), m_editor.Word(index, PRINT_ENTRY_HEIGHT)).c_str());
  SelectLayout(index);
}

void HPrintService::Refill() { FillList(0); }

// Takes the boxes over before saving, so that what the page shows is what is kept. Just the
// selected service's boxes are read; changes to other services are in the editor already.
void HPrintService::Store() {
  const int32_t selected = SelectedService();
  if (selected >= 0) {
    TakeBoxes(selected);
    m_editor.Save(selected);
    FillList(selected);
    return;
  }
  m_editor.Save(0);
}

void HPrintService::Press(int32_t buttonId) {
  const int32_t selected = SelectedService();
  switch (buttonId) {
    case kAddButton: {
      // The limit is tested before the dialog opens, so the user is not asked for a name that
      // could not be used.
      if (m_editor.Count() >= 10) {
        Refuse("Operation failed. The maximum print service number is 10.");
        return;
      }
      // -1 asks for a new service; the rename case passes the index of the service to be renamed.
      HPrnSrvSelectDlg ask(this, m_editor, -1);
      if (ask.DoModal() != DIALOG_OK || ask.ChosenType() < 0) return;
      const char* error = nullptr;
      // A negative index means the editor refused, and error then says why.
      const int32_t index = m_editor.Add(ask.ChosenType(), ask.Name(), &error);
      if (index < 0) {
        Refuse(error);
        return;
      }
      FillList(index);
      return;
    }
    case kRenameButton: {
      if (selected < 0) return;
      HPrnSrvSelectDlg ask(this, m_editor, selected);
      const char* error = nullptr;
      if (ask.DoModal() != DIALOG_OK) return;
      if (!m_editor.Rename(selected, ask.Name(), &error)) Refuse(error);
      // The list is drawn again after a refusal too, so it shows the name the editor holds.
      FillList(selected);
      return;
    }
    case kRemoveButton:
      // Service 0 cannot be removed: with it selected, or with no selection, no question is asked.
      // In each case the list is rebuilt with service 0 selected, since a removed index can no
      // longer be shown.
      if (selected > 0 && ShowConfirmBoxUi(Translate("Are you sure you want to delete selected items?"),
                                           Translate("Confirm"), Translate("OK"), Translate("Cancel")))
        m_editor.Remove(selected);
      FillList(0);
      return;
    case kDefaultButton:
      if (selected > 0) m_editor.MakeDefault(selected);
      FillList(selected);
      return;
    case kOkButton: Store(); return;
    default: return;
  }
}

// Notices arrive by two ways: the list and the side buttons through this page, the attribute
// controls through the tab they lie on. True means the notice is used up; after false the caller
// passes it to its base class.
bool HPrintService::TakeNotice(HChildMessage& record) {
  if (record.senderId == kServiceList && record.mailId == LV_MAIL_SELECTION) {
    ShowService(SelectedService());
    return true;
  }
  // Another printer offers its own papers; the entry takes the printer, its
  // paper and the margins on it at once, and its row shows the printer.
  if (record.senderId == kPrinterBox && record.mailId == COMBO_MAIL_CHOSEN) {
    // The order matters: FillPapers puts the new printer's papers into m_papers and the box, and
    // TakePaperChoice then reads the box against that list. The other way round, a row of the old
    // printer's papers would be stored. FillPapers leaves row 0, so an ordinary printer starts
    // with its first paper.
    const int16_t row = GetCombo(kPrinterBox)->GetCurSel();
    if (row >= 0 && static_cast<size_t>(row) < m_printers.size())
      FillPapers(m_printers[static_cast<size_t>(row)].name, SelectedService());
    TakePaperChoice();
    const int32_t index = SelectedService(), listRow = m_list ? m_list->GetFirstSelectedIndex() : -1;
    if (index >= 0 && listRow >= 0) {
      m_list->SetItemText(2, listRow, reinterpret_cast<const char*>(m_editor.Entry(index) + PRINT_ENTRY_PRINTER));
      m_list->SetItemText(3, listRow, ServiceStatus(index).c_str());
      m_list->Refresh(0);
    }
    return true;
  }
  // Another paper or orientation: the entry's size (turned for landscape),
  // its text and the printer's margins on it follow at once.
  if ((record.senderId == kPaperBox && record.mailId == COMBO_MAIL_CHOSEN) ||
      (record.senderId == kOrientationBox && record.mailId == WN_GROUP_CHANGED)) {
    TakePaperChoice();
    return true;
  }
  // The layout boxes (rows to the printer type) store as they are chosen.
  if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId >= kRowsBox && record.senderId <= kPrinterTypeBox) {
    // The range test relies on the layout boxes' ids following one another from kRowsBox to
    // kPrinterTypeBox; a new layout box outside that range would be shown but not stored.
    if (HComboBox* box = GetCombo(record.senderId)) TakeLayoutBox(record.senderId, box->GetCurSel());
    return true;
  }
  if (record.mailId == WN_CLICK) {
    // Press ignores ids it does not know, yet the click counts as taken and goes no further.
    Press(record.senderId);
    return true;
  }
  return false;
}

void HPrintService::OnChildMail(HChildMessage& record) {
  if (!TakeNotice(record)) HAbstractPage::OnChildMail(record);
}

// ---- the tabs over the record ----

HPeriRecordPage::HPeriRecordPage(int32_t pageId, HObject* asker) : HAbstractPage(pageId), m_asker(asker) {
  // The buffer gets its full size before the mail, which carries its bare address. The lists do
  // not exist yet, so nothing is selected here; CreateContent does that.
  m_record.assign(kPeriPresetSize, 0);
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kWholeRecord, reinterpret_cast<intptr_t>(m_record.data()));
}

// Reads a word as signed and without a range check, so offset + 4 must lie within the record.
int32_t HPeriRecordPage::Field(uint32_t offset) const { return static_cast<int32_t>(GetLE32(m_record.data() + offset)); }

HComboBox* HPeriRecordPage::GetCombo(int32_t id) const { return FindCombo(m_combos, id); }

// Throws away choices that were not stored, since the whole copy is replaced, and then sets the
// lists to what came back.
void HPeriRecordPage::Reload() {
  m_record.assign(kPeriPresetSize, 0);
  m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kWholeRecord, reinterpret_cast<intptr_t>(m_record.data()));
  SelectStored();
}

// The box stands 160 to the right of x even without a label, so the recorder in use at x = 30 has
// its box at 190. The box also enters m_combos, which callers clear before they build the lists
// anew.
HComboBox* HPeriRecordPage::AddList(int32_t id, const char* label, int32_t x, int32_t y,
                                    const std::vector<const char*>& rows) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  if (label) {
    HLabel* text = f->CreateLabel(this, 0, x, y, 150, 24);
    text->SetText(Translate(label));
    text->Show();
  }
  HComboBox* box = f->CreateComboBox(this, id, x + 160, y, 150, 24);
  for (const char* row : rows) box->InsertItem(Translate(row), -1, 0, nullptr, 0);
  box->Show();
  m_combos.push_back(box);
  return box;
}

void HPeriRecordPage::OnChildMail(HChildMessage& record) {
  if (record.mailId == COMBO_MAIL_CHOSEN && IsOwnList(record.senderId)) {
    if (HComboBox* box = GetCombo(record.senderId)) Choose(record.senderId, box->GetCurSel());
    return;
  }
  HAbstractPage::OnChildMail(record);
}

namespace {
// Places and titles run in parallel. A place is left, top, right, bottom, not a size: {20, 20,
// 320, 245} makes a group 300 wide and 225 high.
void AddGroups(HAbstractPage* page, const std::vector<HRect>& places, const std::vector<const char*>& titles) {
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  for (size_t i = 0; i < places.size(); ++i) {
    const HRect& r = places[i];
    HGroupBox* box = f->CreateGroupBox(page, 0, r.left, r.top, r.right - r.left, r.bottom - r.top);
    box->SetText(Translate(titles[i]));
    box->Show();
  }
}
}  // namespace

// ---- the recorder tab ----

bool HDVDPresetPage::IsOwnList(int32_t id) const { return FindRecorderList(id) != nullptr; }

void HDVDPresetPage::SelectStored() {
  for (const RecorderList& l : RecorderLists()) {
    HComboBox* box = GetCombo(l.id);
    if (!box) continue;
    // The row of the stored value; none when the record holds another.
    const auto at = std::find(l.values.begin(), l.values.end(), Field(l.offset));
    // A stored baud rate of 9600 selects row 3; a rate not in the table selects -1, so the box
    // does not claim a value the record lacks.
    box->SetCurSel(at == l.values.end() ? int16_t{-1} : static_cast<int16_t>(at - l.values.begin()));
  }
}

void HDVDPresetPage::CreateContent() {
  AddGroups(this, {{20, 20, 320, 245}, {340, 20, 660, 245}, {20, 265, 741, 376}},
            {"DVR Settings", "VCR Setting", "Current recorder"});
  m_combos.clear();
  // Counts just the DVR lists, so the two placed elsewhere leave no gap: the rows lie at 50, 88,
  // 126, 164 and 202.
  int32_t dvrRow = 0;
  for (const RecorderList& l : RecorderLists()) {
    // Five DVR lists down the left group, the baud rate in the VCR group,
    // the recorder in use below.
    if (l.offset == PERI_BAUD_RATE) AddList(l.id, l.label, 350, 50, l.rows);
    else if (l.offset == PERI_CURRENT_RECORDER) AddList(l.id, nullptr, 30, 300, l.rows);
    else AddList(l.id, l.label, 30, 50 + 38 * dvrRow++, l.rows);
  }
  SelectStored();
}

// Changes just this tab's copy of the record; the store hears of it in Store, so Cancel has
// nothing to undo for these lists.
void HDVDPresetPage::Choose(int32_t id, int32_t index) {
  const RecorderList* l = FindRecorderList(id);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->values.size()) return;
  PutLE32(m_record.data() + l->offset, static_cast<uint32_t>(l->values[static_cast<size_t>(index)]));
}

void HDVDPresetPage::Store() {
  // The recorder words, the baud rate and the recorder in use: the parts of
  // the store that hold them, nothing else of the record.
  for (const uint16_t part : {uint16_t{3}, uint16_t{5}, uint16_t{6}})
    m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, part, reinterpret_cast<intptr_t>(m_record.data()));
}

// ---- the display tab ----

namespace {

// The display tab's lists: their rows, and for each row the words it writes.
struct DisplayList {
  int32_t id;
  const char* label;
  int32_t x, y;
  std::vector<const char*> rows;
};
// These lists hold no values, unlike the recorder's. ShownRow turns a record into a row and Choose
// a row into the record; the two must mirror each other whenever a row is added or moved.
const std::vector<DisplayList>& DisplayLists() {
  static const std::vector<DisplayList> lists = {
      {HDisplayPresetPage::kVideoInputPort, "Video input port", 40, 50, {"Video", "S_Video"}},
      {HDisplayPresetPage::kAudioInputPort, "Audio input port", 380, 50, {"Audio Usr", "Audio DVD"}},
      {HDisplayPresetPage::kInputMode, "Input Mode", 40, 100, {"NTSC", "PAL"}},
      {HDisplayPresetPage::kMicrophone, "Mic#01", 380, 100, {"Off", "On"}},
      {HDisplayPresetPage::kOutputSize, "Output Size", 40, 257, {"640x480", "800x600#2", "1024x768#2"}},
      {HDisplayPresetPage::kOutputMode, "Output mode", 380, 257, {"NTSC", "PAL"}},
      {HDisplayPresetPage::kColorTemperature, "Color temperature", 40, 464, {"Cold", "Warm"}},
  };
  return lists;
}
const DisplayList* FindDisplayList(int32_t id) {
  for (const DisplayList& l : DisplayLists())
    if (l.id == id) return &l;
  return nullptr;
}

// Byte offsets in the record. The microphone is a single byte, the others are 32-bit words. The
// three input port words are written together by the video input list.
constexpr uint32_t kInputPortA = 20, kInputPortB = 28, kInputPortC = 36, kMicrophoneByte = 24, kAudioInput = 44,
                   kColourTemperature = 4;

}  // namespace

void HDisplayPresetPage::Reload() {
  HPeriRecordPage::Reload();
  // The state last read from the store, against which Store and ColourTemperatureEdited look for
  // changes.
  m_saved = m_record;
}

bool HDisplayPresetPage::IsOwnList(int32_t id) const { return FindDisplayList(id) != nullptr; }

// Answers the row for the stored value, or -1 where the record holds a value without a row. The
// microphone has no such case: anything but 1 shows as "Off".
int32_t HDisplayPresetPage::ShownRow(int32_t id) const {
  // One word holds both output lists as standard * 3 + size. The value 4 shows row 4 % 3 = 1,
  // 800x600, and row 4 / 3 = 1, PAL.
  const int32_t output = Field(PERI_VIDEO_OUTPUT);
  switch (id) {
    case kVideoInputPort: return Field(kInputPortA) == 1 ? 0 : Field(kInputPortA) == 2 ? 1 : -1;
    // The rows run against the values here: 1 is the first row, 0 the second.
    case kAudioInputPort: return Field(kAudioInput) == 1 ? 0 : Field(kAudioInput) == 0 ? 1 : -1;
    case kInputMode: return Field(PERI_INPUT_MODE) == 1 ? 0 : Field(PERI_INPUT_MODE) == 2 ? 1 : -1;
    case kMicrophone: return m_record[kMicrophoneByte] == 1 ? 1 : 0;
    case kOutputSize: return output >= 0 && output < 6 ? output % 3 : -1;
    case kOutputMode: return output >= 0 && output < 6 ? output / 3 : -1;
    case kColorTemperature: return Field(kColourTemperature) == 0 || Field(kColourTemperature) == 1 ? Field(kColourTemperature) : -1;
    default: return -1;
  }
}

void HDisplayPresetPage::SelectStored() {
  for (const DisplayList& l : DisplayLists())
    if (HComboBox* box = GetCombo(l.id)) box->SetCurSel(static_cast<int16_t>(ShownRow(l.id)));
}

void HDisplayPresetPage::Choose(int32_t id, int32_t index) {
  const DisplayList* l = FindDisplayList(id);
  if (!l || index < 0 || static_cast<size_t>(index) >= l->rows.size()) return;
  uint8_t* r = m_record.data();
  auto put = [r](uint32_t offset, int32_t value) { PutLE32(r + offset, static_cast<uint32_t>(value)); };
  const int32_t output = Field(PERI_VIDEO_OUTPUT);
  // Splits the word so that one list can change while the other keeps its part. From 4, size row 2
  // gives 1 * 3 + 2 = 5, and mode row 0 gives 0 * 3 + 1 = 1. A value out of range counts as 0 for
  // both parts.
  const int32_t size = output >= 0 && output < 6 ? output % 3 : 0, standard = output >= 0 && output < 6 ? output / 3 : 0;
  switch (id) {
    case kVideoInputPort:
      // The choice goes into two words, at 20 and 36, with a fixed 2 between them at 28. Of these,
      // Store compares 28 and 36 to see whether the input changed.
      put(kInputPortA, index == 0 ? 1 : 2);
      put(kInputPortB, 2);
      put(kInputPortC, index == 0 ? 1 : 2);
      return;
    case kAudioInputPort: put(kAudioInput, index == 0 ? 1 : 0); return;
    case kInputMode: put(PERI_INPUT_MODE, index + 1); return;
    // Written as one byte, so the three bytes after it keep their contents.
    case kMicrophone: r[kMicrophoneByte] = static_cast<uint8_t>(index); return;
    case kOutputSize: put(PERI_VIDEO_OUTPUT, standard * 3 + index); return;
    case kOutputMode: put(PERI_VIDEO_OUTPUT, index * 3 + size); return;
    case kColorTemperature:
      // The display shows the choice at once, before it is stored.
      put(kColourTemperature, index);
      GetBrightnessSetting().SetLcdMode(static_cast<uint8_t>(index));
      return;
    default: return;
  }
}

void HDisplayPresetPage::Store() {
  // The comparison with m_saved has to come before the Reload at the end, which makes both copies
  // equal.
  bool inputChanged = false;
  for (const uint32_t offset : {28u, 32u, 36u, 40u, 44u})
    inputChanged = inputChanged || GetLE32(m_record.data() + offset) != GetLE32(m_saved.data() + offset);
  // The video print service gets the address of the whole record, and just when one of the five
  // words from 28 to 44 differs, so an unchanged input is not set up again.
  if (inputChanged)
    m_asker->SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_INPUT, 0, reinterpret_cast<intptr_t>(m_record.data()));
  m_asker->SendMail(POWER_SAVE_CONTROLLER_ID, POWER_SAVE_MAIL_RELOAD_PRESETS, 0, 0);
  // Words 0 to 15 and 16 to 47: the output and the input settings.
  for (const uint16_t part : {uint16_t{2}, uint16_t{7}})
    m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, part, reinterpret_cast<intptr_t>(m_record.data()));
  // Another output size or standard: the video output carries it from now
  // on, not only after the next start.
  if (Field(PERI_VIDEO_OUTPUT) != static_cast<int32_t>(GetLE32(m_saved.data() + PERI_VIDEO_OUTPUT)))
    m_asker->SendMail(VIDEO_PRINT_SERVICE_ID, MAIL_VIDEO_PRINT_MODE, 0, Field(PERI_VIDEO_OUTPUT));
  // Makes the stored state the new base for comparison: a second Store without further choices
  // then finds no change to report.
  Reload();
}

void HDisplayPresetPage::CreateContent() {
  AddGroups(this, {{20, 20, 735, 207}, {20, 227, 735, 414}, {20, 434, 735, 575}},
            {"Input Setting", "Output Setting#01", "Display#01"});
  m_combos.clear();
  for (const DisplayList& l : DisplayLists()) AddList(l.id, l.label, l.x, l.y, l.rows);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kSaveBrightness, 380, "Save as default"}, {kLoadBrightness, 540, "Load default"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 500, 150, 45);
    button->SetText(Translate(b.text));
    button->Show();
  }
  SelectStored();
}

// Tells Cancel whether a choice not yet stored has already changed the display.
bool HDisplayPresetPage::ColourTemperatureEdited() const {
  return Field(kColourTemperature) != static_cast<int32_t>(GetLE32(m_saved.data() + kColourTemperature));
}

// Changes just this tab's copy; the LCD and the store are the caller's business. The level is not
// checked.
void HDisplayPresetPage::SetBrightness(int32_t level) {
  PutLE32(m_record.data() + PERI_BRIGHTNESS, static_cast<uint32_t>(level));
}

void HDisplayPresetPage::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CLICK && record.senderId == kSaveBrightness) {
    // The LCD's level as the default, stored at once.
    const int32_t level = GetBrightnessSetting().GetLevel();
    // A negative level means the LCD's level is not known, and the default is then left as it is.
    if (level >= 0) {
      SetBrightness(level);
      // This part carries the level itself as the last parameter, where the other parts carry the
      // record's address. The copy was set just before, so that "Load default" finds the new value
      // without a reload.
      m_asker->SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, 14, level);
    }
    return;
  }
  if (record.mailId == WN_CLICK && record.senderId == kLoadBrightness) {
    // Sets the LCD from this tab's copy of the record; nothing is stored.
    GetBrightnessSetting().SetLevel(Field(PERI_BRIGHTNESS));
    return;
  }
  HPeriRecordPage::OnChildMail(record);
}

// ---- the dialog ----

HPeriPresetDlg::HPeriPresetDlg(HObject* parent)
    : HBaseDialog(parent, kId, (1368 - kWidth) / 2, 15, kWidth, kHeight, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  SetTitle(Translate("Peripheral"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_pages = f->CreatePageCtrl(this, kPages, 21, 32, 782, 620);
  // The tabs get the dialog as their asker and send their mails through it. The recorder and
  // display tabs send one while they are being made.
  m_printer = new HTextPrinterPresetPage(this);
  m_recorder = new HDVDPresetPage(this);
  m_display = new HDisplayPresetPage(this);
  m_pages->AddPage(Translate("Printer"), m_printer);
  m_pages->AddPage(Translate("Recorder"), m_recorder);
  m_pages->AddPage(Translate("Display#01"), m_display);
  // The spooler's queues themselves, beside the services that print on them.
  m_driver = new HPrintDriver(m_printer);
  m_pages->AddPage(Translate("Printer Driver"), m_driver);
  m_pages->SetCurrentPage(m_printer);
  m_pages->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kLoadFactory, 21, "Load Factory"}, {DIALOG_CANCEL_ID, 494, "Cancel"}, {kApply, 644, "Apply"}};
  for (const auto& b : buttons) {
    HButton* button = f->CreateButton(this, b.id, b.x, 672, 130, 45);
    button->SetText(Translate(b.text));
    button->Show();
  }
  // Keeps the record as it stood when the dialog opened.
  ReadBackup();
}

// Fetches the record as the store holds it now, without choices the tabs have not stored yet.
void HPeriPresetDlg::ReadBackup() {
  m_backup.assign(kPeriPresetSize, 0);
  SendMail(PRINTER_STORE_ID, MAIL_PERI_GET, kWholeRecord, reinterpret_cast<intptr_t>(m_backup.data()));
}

// Answers false when there is no factory data, the user declines or the store cannot restore; the
// tabs and the LCD then stay as they are. On success the store already holds the factory values
// before Apply, which is why Cancel has to write a record back.
bool HPeriPresetDlg::LoadFactory() {
  ReadBackup();
  if (SendMail(PRINTER_STORE_ID, MAIL_PRESET_HAS_FACTORY, 0, 0) == 0) {
    Refuse("No Factory Data!");
    return false;
  }
  if (!ShowConfirmBoxUi(Translate("This option will cover current data,are you sure continue?"), Translate("Confirm"),
                        Translate("OK"), Translate("Cancel")))
    return false;
  if (SendMail(PRINTER_STORE_ID, MAIL_PRESET_RESTORE_BLOCK, 0, 0) == 0) return false;
  // The level is noted at the first load alone; a second load would find the factory level on the
  // LCD and lose the user's own. -1 means it was not known, and Cancel then leaves the brightness
  // alone.
  if (m_factoryLoaded == 0)
    m_levelBeforeFactory = GetBrightnessSetting().LevelKnown() ? GetBrightnessSetting().GetLevel() : -1;
  m_factoryLoaded = 1;
  m_recorder->Reload();
  // Comes before SetBrightness, because Reload replaces the whole copy and would wipe the level
  // set in it.
  m_display->Reload();
  // The factory brightness and colour temperature, on the LCD at once, as
  // a choice on the display tab would be.
  m_display->SetBrightness(14);
  GetBrightnessSetting().SetLevel(14);
  GetBrightnessSetting().ApplyLcdModeFromPreset();
  m_printer->Reload();
  return true;
}

void HPeriPresetDlg::Press(int32_t buttonId) {
  switch (buttonId) {
    case kLoadFactory: LoadFactory(); return;
    case kApply: {
      // Asked before the tabs store, because the store holds the new value afterwards and the
      // change could no longer be seen.
      const int32_t recorder = AskPeriPresetWord(this, PERI_CURRENT_RECORDER);
      // The recorder and display tabs hold separate copies of the same record, each unaware of the
      // other's choices. Each sends just its own parts (3, 5, 6 and 2, 7), so neither writes old
      // values over what the other stored.
      m_recorder->Store();
      m_display->Store();
      m_printer->Store();
      // Another recorder in use: the peripherals are set up again, which
      // makes the recorder's control or drops it.
      if (AskPeriPresetWord(this, PERI_CURRENT_RECORDER) != recorder) PostMail(MAIL_BROADCAST, LOOP_MAIL_RECONFIGURE, 0, 0);
      EndDialog(DIALOG_OK);
      return;
    }
    case DIALOG_CANCEL_ID: OnCancel(); return;
    // Clicks do not come this way, since OnChildMail passes on just the dialog's own three
    // buttons; a direct caller reaches the service page's buttons here.
    default: m_printer->Press(buttonId); return;
  }
}

void HPeriPresetDlg::OnCancel() {
  SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_SYNC_CHANGED, 0);
  // Noted before anything is put back. The old record must be in the store before
  // ApplyLcdModeFromPreset runs, or the display would take its mode from the factory values.
  const bool displayEdited = m_display->ColourTemperatureEdited();
  if (m_factoryLoaded == 1)
    SendMail(PRINTER_STORE_ID, MAIL_PERI_STORE, kWholeRecord, reinterpret_cast<intptr_t>(m_backup.data()));
  // A colour temperature chosen went to the display at once: the display
  // goes back to the one the presets keep, so that what it shows is what
  // the next start shows.
  if (displayEdited || m_factoryLoaded == 1) GetBrightnessSetting().ApplyLcdModeFromPreset();
  // So does the brightness a factory load set.
  if (m_factoryLoaded == 1 && m_levelBeforeFactory >= 0) GetBrightnessSetting().SetLevel(m_levelBeforeFactory);
  HBaseDialog::OnCancel();
}

void HPeriPresetDlg::OnChildMail(HChildMessage& record) {
  // Just these three buttons are taken here; other notices go to the base class.
  if (record.mailId == WN_CLICK && (record.senderId == kApply || record.senderId == kLoadFactory ||
                                    record.senderId == DIALOG_CANCEL_ID)) {
    Press(record.senderId);
    return;
  }
  HBaseDialog::OnChildMail(record);
}
