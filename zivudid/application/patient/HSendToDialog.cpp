/*
 * The code runs a Send To from the choice of target to the queued job. HSendToDialog lists the
 * targets in one list, shows the page of the highlighted one, and gathers what that page holds
 * into an HSendToChoices, which is loaded from the per-user settings on opening and written back
 * on OK. HEquipmentList feeds the drive rows and follows drives that come and go. HSendRequest
 * opens the dialog, copies the choices for the chosen medium, turns exams into items and hands
 * them to an HSendToManagerEx. Name clashes in files are put to the user through
 * HFileConflictPromptImp, and the end of DICOM sends is told by HDicomSendOutcome. The choices'
 * mediumType decides which page is read, so a page has to be collected before that field moves on
 * to another target.
 */
#include "zivudid/application/patient/HSendToDialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "zivudid/application/patient/HAmbreloDialog.h"
#include "zivudid/application/patient/HSendToPrinter.h"
#include "zivudid/application/periapp/media/HPrintServiceMng.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"
#include "src/kernel/HLoopMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/component/dicom/dicomapp/src/HDicomAppToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/patient/HPatientInterfaces.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HToolkit.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/tasks/HUserConvention.h"
#include "zivudid/framework/commontool/ui/HFileTreeView.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {


// The texts are handed to Translate where they are shown and serve as its lookup keys, so they
// must keep their exact wording, the space at the end of kNoServer included.
constexpr const char* kIllegalPath = "Operation failed. The path of the file or directory is illegal.";
constexpr const char* kNoServer = "Please select dicom storage or print servers. ";
constexpr const char* kNoPrintService = "Fail to get preset parameters of selected print service";
constexpr const char* kNoNetworkService = "Please select network storage service.";

// The icon of a drive row: the name and the parameter that HListItem::SetIcon takes.
struct IconInfo {
  const char* name;
  uint32_t parameter;
};
// Indexed by the medium code that MediumOfKind gives, so the order has to follow HEquipmentList's
// hard disk, USB and DVD codes.
const IconInfo kMediumIcons[] = {{"Equipment_HARD_DISK", 0}, {"Equipment_USB", 332840}, {"Equipment_DVD", 16777215}};

// Replaces the DICOM application as the source of server names while it is set; null asks the
// application.
HSendToDialog::ServerSource g_servers = nullptr;

// The list keys of the per-user settings.
struct ListKey {
  // The joined names, and under the second key their length in bytes, which ReadList needs to size
  // its buffer before it fetches the text.
  const char* text;
  const char* size;
};
constexpr ListKey kNetList{"TAG_SendNetServiceList", "TAG_SendNetServiceListSize"};
constexpr ListKey kStorageList{"TAG_SendDcmStgServerList", "TAG_SendDcmStgServerListSize"};
constexpr ListKey kPrintList{"TAG_SendDcmPrtServerList", "TAG_SendDcmPrtServerListSize"};
constexpr ListKey kPrinterList{"TAG_SendPrinterList", "TAG_SendPrinterListSize"};

// The size is that of the joined text without an end mark: {"A", "BC"} becomes "A^BC^" with size
// 5. An empty list is written as size 0, which ReadList takes as nothing to read.
void WriteList(HUserConvention& store, const ListKey& key, const std::vector<std::string>& items) {
  const std::string text = JoinSendList(items);
  store.SetInt(key.size, static_cast<int32_t>(text.size()));
  store.SetString(key.text, text.c_str());
}

// Names are appended to the list passed in, which stays as it was when a key is missing or the
// size is not within 1 to 1048576. The upper bound keeps a damaged size from asking for a huge
// buffer.
void ReadList(HUserConvention& store, const ListKey& key, std::vector<std::string>& items) {
  int32_t size = 0;
  if (!store.GetInt(key.size, size) || size <= 0 || size > 1 << 20) return;
  // A stored size of 5 gives a buffer of 14 bytes and a capacity of 13 for the store.
  std::vector<char> buffer(static_cast<size_t>(size) + 9, '\0');
  // The store ends the text at the capacity's own place too: one byte more.
  if (!store.GetString(key.text, buffer.data(), static_cast<int32_t>(buffer.size()) - 1)) return;
  SplitSendList(buffer.data(), items);
}

// A missing key leaves the flag as it was; a stored value other than 1 clears it.
void ReadFlag(HUserConvention& store, const char* key, bool& flag) {
  int32_t value = 0;
  if (store.GetInt(key, value)) flag = value == 1;
}

// Sets the translated caption, shows the widget and returns it. A null text leaves the caption
// alone. Texts that must not be translated, such as file names, have to be set without this
// helper.
HWidget* Shown(HWidget* w, const char* text) {
  if (w && text) w->SetText(Translate(text));
  if (w) w->Show();
  return w;
}

// The format radios' (single-frame, multi-frame) types, by radio.
struct FormatPair {
  // The radio's control id, then the type for still images, which also identifies the pair when a
  // saved choice is restored, then the type for multi-frame images.
  int32_t id, single, multi;
};
// The position in this table is what m_format and m_netFormat hold, and the radio groups use it
// plus one. The captions and the network radios' ids in Build have to keep the same order.
const FormatPair kDiskFormats[] = {{HSendToDialog::kJpgId, SEND_TYPE_JPG, SEND_TYPE_AVI},
                                   {HSendToDialog::kBmpId, SEND_TYPE_BMP, SEND_TYPE_AVI},
                                   {HSendToDialog::kTiffId, SEND_TYPE_TIF, SEND_TYPE_AVI},
                                   {HSendToDialog::kDcmId, SEND_TYPE_DCM, SEND_TYPE_DCM_CINE}};

}  // namespace

// ---------------------------------------------------------------- choices

void HSendToChoices::SetDiskChoices(const std::string& path, int32_t single, int32_t multi, int32_t report) {
  initPath = path;
  singleType = single;
  multiType = multi;
  reportType = report;
  // From here on the disk getter hands the values out, and the page restores them instead of
  // falling back to JPEG.
  diskValid = true;
}

// When no disk choice was ever made the four outputs are left untouched, so the caller's own
// defaults stand. The other getters do the same with their flags.
bool HSendToChoices::GetDiskChoices(std::string& path, int32_t& single, int32_t& multi, int32_t& report) const {
  if (!diskValid) return false;
  path = initPath;
  single = singleType;
  multi = multiType;
  report = reportType;
  return true;
}

void HSendToChoices::SetDicomServers(const std::vector<std::string>& storage, const std::vector<std::string>& print) {
  storageServers = storage;
  printServers = print;
  // Marks the lists as chosen even when both are empty; OnOK is what refuses an empty choice.
  dicomValid = true;
}

bool HSendToChoices::GetDicomServers(std::vector<std::string>& storage, std::vector<std::string>& print) const {
  if (!dicomValid) return false;
  storage = storageServers;
  print = printServers;
  return true;
}

void HSendToChoices::SetPrinters(const std::vector<std::string>& names) {
  printers = names;
  printValid = true;
}

bool HSendToChoices::GetPrinters(std::vector<std::string>& names) const {
  if (!printValid) return false;
  names = printers;
  return true;
}

// The network formats have their own fields, so a format picked for a share does not change the
// one kept for drives.
void HSendToChoices::SetNetworkChoices(int32_t single, int32_t multi, int32_t report,
                                       const std::vector<std::string>& services) {
  netSingleType = single;
  netMultiType = multi;
  netReportType = report;
  networkServices = services;
  networkValid = true;
}

bool HSendToChoices::GetNetworkChoices(int32_t& single, int32_t& multi, int32_t& report,
                                       std::vector<std::string>& services) const {
  if (!networkValid) return false;
  single = netSingleType;
  multi = netMultiType;
  report = netReportType;
  services = networkServices;
  return true;
}

// Each item is closed by '^', the last one too: {"A", "B"} gives "A^B^". The names must not
// contain '^' themselves, as SplitSendList would cut them there.
std::string JoinSendList(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += item + "^";
  return text;
}

// The items are added behind those already in the vector. "A^B^" gives two items, since the
// closing mark leaves nothing to read, while "A^^B" gives "A", an empty item and "B". A last piece
// without its mark still counts as an item.
void SplitSendList(const std::string& text, std::vector<std::string>& items) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t mark = text.find('^', at);
    if (mark == std::string::npos) {
      items.push_back(text.substr(at));
      return;
    }
    items.push_back(text.substr(at, mark - at));
    at = mark + 1;
  }
}

// Writes the whole set between Begin and Commit, including the pages not used this time, so their
// choices are still there for a later send. False when the store cannot begin or commit.
bool SaveSendToChoices(const HSendToChoices& c) {
  HUserConvention& store = GetUserConvention();
  if (!store.Begin()) return false;
  // The store's setters tell whether the key was there before, not whether
  // it was written: every key is written, and the commit decides.
  store.SetInt("TAG_SendMediumType", c.mediumType);
  store.SetString("TAG_SendMediumName", c.mediumName.c_str());
  store.SetString("TAG_SendInitPath", c.initPath.c_str());
  store.SetInt("TAG_SendSingleFrameFileType", c.singleType);
  store.SetInt("TAG_SendMultiFrameFileType", c.multiType);
  store.SetInt("TAG_SendReportFileType", c.reportType);
  store.SetInt("TAG_SendIsDiskDataValid", c.diskValid ? 1 : 0);
  WriteList(store, kNetList, c.networkServices);
  store.SetInt("TAG_SendNetSingleFrameFileType", c.netSingleType);
  store.SetInt("TAG_SendNetMultiFrameFileType", c.netMultiType);
  store.SetInt("TAG_SendNetReportFileType", c.netReportType);
  store.SetInt("TAG_SendIsNetDataValid", c.networkValid ? 1 : 0);
  WriteList(store, kStorageList, c.storageServers);
  WriteList(store, kPrintList, c.printServers);
  store.SetInt("TAG_SendIsDicomDataValid", c.dicomValid ? 1 : 0);
  WriteList(store, kPrinterList, c.printers);
  store.SetInt("TAG_SendIsPrintDataValid", c.printValid ? 1 : 0);
  return store.Commit();
}

// Keys that are missing leave their fields at the values the caller passed in, so a fresh
// HSendToChoices keeps its defaults. The lists are appended to, which is why the object should
// come in with empty ones.
bool LoadSendToChoices(HSendToChoices& c) {
  HUserConvention& store = GetUserConvention();
  if (!store.Begin()) return false;
  store.GetInt("TAG_SendMediumType", c.mediumType);
  // One buffer serves both texts. The capacity given is 255, one less than its size, because the
  // store also writes an end mark at the capacity's own place.
  char text[256] = {};
  // Unlike the other fields the name is emptied when it was not stored, so no target row can match
  // it by chance.
  c.mediumName = store.GetString("TAG_SendMediumName", text, sizeof text - 1) ? text : "";
  if (store.GetString("TAG_SendInitPath", text, sizeof text - 1)) c.initPath = text;
  store.GetInt("TAG_SendSingleFrameFileType", c.singleType);
  store.GetInt("TAG_SendMultiFrameFileType", c.multiType);
  store.GetInt("TAG_SendReportFileType", c.reportType);
  ReadFlag(store, "TAG_SendIsDiskDataValid", c.diskValid);
  ReadList(store, kNetList, c.networkServices);
  store.GetInt("TAG_SendNetSingleFrameFileType", c.netSingleType);
  store.GetInt("TAG_SendNetMultiFrameFileType", c.netMultiType);
  store.GetInt("TAG_SendNetReportFileType", c.netReportType);
  ReadFlag(store, "TAG_SendIsNetDataValid", c.networkValid);
  ReadList(store, kStorageList, c.storageServers);
  ReadList(store, kPrintList, c.printServers);
  ReadFlag(store, "TAG_SendIsDicomDataValid", c.dicomValid);
  ReadList(store, kPrinterList, c.printers);
  ReadFlag(store, "TAG_SendIsPrintDataValid", c.printValid);
  return store.Commit();
}

// ---------------------------------------------------------------- drives

HEquipmentList::HEquipmentList(HObject* dialog, HListView* list)
    : HObject(dialog, HObject::AutoId{}), m_list(list) {
  char letters[32] = {};
  int32_t count = 0;
  HDrvSymbol::Instance().GetMountedDrives(letters, count);
  // Bounded by the 26 drive letters as well as by the count the driver reports, which keeps the
  // index inside the array.
  for (int32_t i = 0; i < count && i < 26; ++i) {
    // Kinds that are no send target give kNoMedium and get no row.
    const int32_t medium = MediumOfKind(HDrvSymbol::Instance().GetDriveKind(letters[i]));
    if (medium != kNoMedium) AppendDrive(letters[i], medium);
  }
  // Later changes reach OnMail, which keeps the rows up to date; the destructor takes both
  // subscriptions back.
  SubscribeMail(kDriveChangedMail, ANY_SENDER);
  SubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
}

HEquipmentList::~HEquipmentList() {
  UnsubscribeMail(MAIL_DISC_MOUNTED, ANY_SENDER);
  UnsubscribeMail(kDriveChangedMail, ANY_SENDER);
}

// Maps the driver's drive kind to the medium code that picks the icon and the page. Kinds 0 and 6
// and those above 6 are no target, kind 4 is a disc drive, and what is left up to 5 is treated as
// USB, so kind 5 is offered as a USB drive unless it is the hard disk's code.
int32_t HEquipmentList::MediumOfKind(int32_t kind) {
  switch (kind) {
    case 0:
    case 6: return kNoMedium;
    case DRIVE_HARD_DISK: return kHardDisk;
    case 4: return kDvd;
    default: return kind > 6 ? kNoMedium : kUsb;
  }
}

void HEquipmentList::AppendDrive(char letter, int32_t medium) {
  // OnMail passes the result of MediumOfKind on unchecked, so a code outside the icon table has to
  // be dropped here.
  if (!m_list || medium < 0 || medium > kDvd) return;
  const char text[3] = {letter, ':', '\0'};
  const char* cells[] = {text};
  auto* row = new HListItem(1, cells);
  row->SetIcon(kMediumIcons[medium].name, kMediumIcons[medium].parameter);
  // The row carries its medium code; SelectedKind reads it back to choose the page.
  row->SetUserData(medium);
  m_list->InsertItem(row, -1);
}

// Disc events are passed on to the dialog unchanged. A drive change carries the number of drives
// in the low byte of the parameter, arrival in the high byte and the address of the drive indexes
// as data: 0x0102 with the bytes 4 and 5 means that E: and F: arrived.
void HEquipmentList::OnMail(HMessage& record) {
  if (record.mailId == MAIL_DISC_MOUNTED) {
    NotifyParent(kMediumEventNotify, static_cast<uint16_t>(record.param), record.data);
    return;
  }
  if (record.mailId != kDriveChangedMail || !record.data || !m_list) return;
  const int32_t count = std::min<int32_t>(record.param & 0xFF, 26);
  const bool arrived = (record.param >> 8) != 0;
  const auto* indexes = reinterpret_cast<const uint8_t*>(record.data);
  bool handled = false;
  for (int32_t i = 0; i < count; ++i) {
    // An index of 26 or more is no drive letter.
    if (indexes[i] >= 26) continue;
    const char letter = static_cast<char>('A' + indexes[i]);
    const int32_t kind = HDrvSymbol::Instance().GetDriveKind(letter);
    // A removed drive may report kind 0 since it is already gone, so that kind is refused for
    // arrivals alone.
    if (kind > 5 || (arrived && kind == 0)) continue;
    if (arrived) {
      AppendDrive(letter, MediumOfKind(kind));
      NotifyParent(kDriveArrivedOrRemovedNotify, 0, letter);
      handled = true;
      continue;
    }
    for (int32_t r = 0; r < m_list->GetItemCount(); ++r) {
      const char* text = m_list->GetItemText(0, r);
      if (!text || std::toupper(static_cast<unsigned char>(text[0])) != letter) continue;
      // The dialog is told before the row is taken out, because its handler compares the letter
      // with the chosen row's text and reckons with the row numbers as they were.
      NotifyParent(kDriveArrivedOrRemovedNotify, 1, letter);
      m_list->RemoveItemAt(r);
      handled = true;
      break;
    }
  }
  if (handled) m_list->SetCurSel(-1, true);
}

// Sends a change of one drive in the form that HEquipmentList::OnMail reads: 'e' arriving becomes
// index 4 with parameter 0x101, 'e' leaving the same index with parameter 1. A character before
// 'A', such as '1', wraps to an index above 25 and is ignored there.
void PublishDriveChange(char letter, bool arrived) {
  const uint8_t index = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(letter)) - 'A');
  HObject sender;
  // The data is the address of a local, so receivers must read it before PublishMail returns and
  // must not keep it.
  sender.PublishMail(HEquipmentList::kDriveChangedMail, static_cast<uint16_t>((arrived ? 0x100 : 0) | 1),
                     reinterpret_cast<intptr_t>(&index));
}

// ---------------------------------------------------------------- dialog

void HSendToDialog::SetServerSource(ServerSource source) { g_servers = source; }

namespace {
// The DICOM application's configured servers of a service kind, unless a
// source was set.
std::vector<std::string> ServerNames(int32_t kind) {
  std::vector<std::string> names;
  if (g_servers)
    names = g_servers(kind);
  else
    HDicomAppInterface::GetInstance()->GetServerNames(kind, names);
  return names;
}
}  // namespace

// RestoreChoices picks a row and fills its page, so it needs the controls that Build makes. The
// pages are hidden in between, so that just the restored target's page comes up.
HSendToDialog::HSendToDialog()
    : HBaseDialog(nullptr, kObjectId, (kScreenWidth - kWidth) / 2, (kScreenHeight - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  Build();
  HidePages();
  RestoreChoices();
}

// Deleted while the dialog and its target list still exist, since the object writes to that list
// and reports to the dialog.
HSendToDialog::~HSendToDialog() { delete m_equipment; }

void HSendToDialog::Build() {
  SetTitle(Translate("Send To"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  Shown(f->CreateGroupBox(this, kTargetGroupId, 10, 30, 571, 191), "Target");
  m_targets = f->CreateListView(this, kTargetListId, 20, 60, 231, 151);
  // The column fits beside the vertical bar that more targets than the
  // list's five rows bring, so no horizontal bar comes with it.
  const int16_t width[] = {
      static_cast<int16_t>(231 - 2 * m_targets->GetBorderWidth() - Layout("MUF_VSCROLLBAR_WIDTH"))};
  // With a border of 2 and a bar of 20, for example, the column gets 231 - 4 - 20 = 207.
  m_targets->SetColumnWidths(1, width);
  m_targets->Show();
  // The constructor inserts the mounted drives at once, so they stand above the DICOM, Printer and
  // Network Storage rows. A drive that arrives later is added after those.
  m_equipment = new HEquipmentList(this, m_targets);
  const char* dicomCells[] = {"DICOM"};
  auto* dicom = new HListItem(1, dicomCells);
  dicom->SetIcon("Equipment_DICOM", 0);
  dicom->SetUserData(kDicomKind);
  m_targets->InsertItem(dicom, -1);
  const char* printerCells[] = {Translate("Printer")};
  auto* printer = new HListItem(1, printerCells);
  printer->SetIcon("Equipment_Printer", 0);
  printer->SetUserData(kPrinterKind);
  m_targets->InsertItem(printer, -1);
  // Without a configured service the row is left out, and a saved network choice then finds no
  // target and falls back to DefaultTarget.
  if (!QueryNetworkStorageServices().empty()) {
    const char* networkCells[] = {Translate("Network Storage")};
    auto* network = new HListItem(1, networkCells);
    network->SetIcon("Equipment_Network", 0);
    network->SetUserData(kNetworkKind);
    m_targets->InsertItem(network, -1);
  }

  // The labels and the bar are made as children of this group, so HidePages has to deal with the
  // group alone.
  m_property = f->CreateGroupBox(this, kPropertyGroupId, 280, 60, 281, 131);
  Shown(m_property, "Property#01");
  Shown(f->CreateLabel(m_property, kTotalLabelId, 15, 60, 70, 24), "Total:#01");
  m_total = f->CreateLabel(m_property, kTotalValueId, 88, 60, 180, 24);
  Shown(f->CreateLabel(m_property, kFreeLabelId, 15, 90, 70, 24), "Free:#01");
  m_free = f->CreateLabel(m_property, kFreeValueId, 88, 90, 180, 24);
  m_bar = f->CreateProgressCtrl(m_property, kUsedBarId, 10, 30, 220, 16);
  m_percent = f->CreateLabel(m_property, kUsedPercentId, 235, 28, 37, 20);
  for (HWidget* w : {static_cast<HWidget*>(m_total), static_cast<HWidget*>(m_free), static_cast<HWidget*>(m_bar),
                     static_cast<HWidget*>(m_percent)})
    w->Show();

  m_pathGroup = f->CreateGroupBox(this, kPathGroupId, 10, 240, 571, 401);
  Shown(m_pathGroup, "Path:");
  // The tree is a child of the dialog and not of the path group, so it is shown and hidden on its
  // own.
  m_tree = new HFileTreeView(this, kTreeId, 20, 270, 541, 351);
  // The disk options stay hidden: every disk send converts to the format
  // chosen last (JPEG at first).
  m_diskOptions = f->CreateGroupBox(this, kDiskOptionsId, 20, 620, 421, 16);
  m_formatTransfer = f->CreateCheckBox(m_diskOptions, kFormatTransferId, 10, 20, 250, 23);
  m_formatTransfer->SetText(Translate("Enable Format Transfer"));
  m_formats = f->CreateGroupBox(m_diskOptions, kFormatGroupId, 10, 50, 401, 31);
  // These captions serve the disk radios and the network radios alike, in the order of
  // kDiskFormats.
  const char* names[] = {"JPG/AVI", "BMP/AVI", "TIFF/AVI", "DCM"};
  for (size_t i = 0; i < std::size(kDiskFormats); ++i)
    Shown(f->CreateRadioButton(m_formats, kDiskFormats[i].id, 10 + 100 * static_cast<int32_t>(i), 4, 95, 23), names[i]);
  // Rebuilt once the radios exist and before SelectDiskFormat, at the end of Build, checks one of
  // them by its number.
  m_formats->RebuildList();
  m_exportReport = f->CreateCheckBox(m_diskOptions, kExportReportId, 10, 100, 250, 23);
  m_exportReport->SetText(Translate("Export Report"));
  m_diskOptions->Hide();

  m_servers = f->CreateGroupBox(this, kServerGroupId, 10, 240, 571, 421);
  m_servers->SetText(Translate("Select Server"));
  Shown(f->CreateGroupBox(m_servers, 0x8027, 10, 31, 551, 180), "Storage Server");
  Shown(f->CreateGroupBox(m_servers, 0x8029, 10, 230, 551, 180), "Printer Server");
  m_storage = f->CreateListView(m_servers, kStorageListId, 25, 54, 511, 141);
  m_print = f->CreateListView(m_servers, kPrintListId, 24, 254, 511, 141);
  // A click ticks a server or takes its tick away: the trackball's and the
  // touch screen's presses carry no Ctrl or Shift, so with the list's
  // extended mode a click chose one server only and no second could join it.
  for (HListView* list : {m_storage, m_print}) {
    // Column 0 shows the tick that MarkSelectedRows sets, column 1 the server's name that
    // CheckedNames reads back. The widths are 55 and 411, which leaves 45 of the list's 511.
    const int16_t columns[] = {55, static_cast<int16_t>(511 - 100)};
    list->SetColumnWidths(2, columns);
    list->SetSelectionMode(1);
    list->Show();
  }

  // The printer page stands where the other pages do, above the buttons.
  m_printerGroup = f->CreateGroupBox(this, kPrinterGroupId, 10, 240, 421, 401);
  m_printerGroup->SetText(Translate("Select Printer"));
  m_printerCombo = f->CreateComboBox(m_printerGroup, kPrinterComboId, 16, 30, 391, 40);
  m_printerCombo->Show();

  // The network storage page, in the same place again.
  m_networkPage = f->CreateGroupBox(this, kNetworkPageId, 10, 240, 571, 421);
  HGroupBox* services = f->CreateGroupBox(m_networkPage, kServiceGroupId, 10, 20, 551, 250);
  Shown(services, "Select Network Storage Service");
  m_services = f->CreateListView(m_networkPage, kServiceListId, 25, 45, 521, 210);
  const int16_t serviceColumns[] = {55, static_cast<int16_t>(521 - 100)};
  m_services->SetColumnWidths(2, serviceColumns);
  // As with the servers, several services can be ticked; NetworkItems then makes items for each of
  // them.
  m_services->SetSelectionMode(1);
  m_services->Show();
  Shown(f->CreateGroupBox(m_networkPage, kNetOptionsId, 10, 280, 551, 130), nullptr);
  m_netFormats = f->CreateGroupBox(m_networkPage, kNetFormatGroupId, 20, 290, 531, 62);
  Shown(m_netFormats, "Format Transfer");
  // The same order as kDiskFormats, because m_netFormat, the radio's number less one, is used as
  // an index into that table.
  const int32_t netIds[] = {kNetJpgId, kNetBmpId, kNetTiffId, kNetDcmId};
  for (size_t i = 0; i < std::size(netIds); ++i)
    Shown(f->CreateRadioButton(m_netFormats, netIds[i], 10 + 110 * static_cast<int32_t>(i), 28, 105, 23), names[i]);
  m_netFormats->RebuildList();
  m_netReport = f->CreateCheckBox(m_networkPage, kNetExportReportId, 20, 368, 250, 23);
  Shown(m_netReport, "Export Report");

  m_ok = f->CreateButton(this, DIALOG_OK_ID, 250, 680, 113, 38);
  Shown(m_ok, "OK");
  Shown(f->CreateButton(this, DIALOG_CANCEL_ID, 410, 680, 113, 38), "Cancel");
  // Default disk options.
  SelectDiskFormat(SEND_TYPE_JPG);
  SetExportReport(false);
}

// Called before a page is shown, so the parts of the page left do not stay behind the new one.
void HSendToDialog::HidePages() {
  for (HWidget* w : {static_cast<HWidget*>(m_pathGroup), static_cast<HWidget*>(m_property),
                     static_cast<HWidget*>(m_tree), static_cast<HWidget*>(m_servers),
                     static_cast<HWidget*>(m_printerGroup), static_cast<HWidget*>(m_networkPage)})
    if (w) w->Hide();
}

// The row's caption as displayed, such as "E:" for a drive; empty when no row is chosen.
std::string HSendToDialog::SelectedName() const {
  const int32_t row = m_targets ? m_targets->GetFirstSelectedIndex() : -1;
  const char* text = row >= 0 ? m_targets->GetItemText(0, row) : nullptr;
  return text ? text : "";
}

// The code stored with the row: a medium code for a drive, otherwise the DICOM, printer or network
// kind; -1 when no row is chosen.
int32_t HSendToDialog::SelectedKind() const {
  const int32_t row = m_targets ? m_targets->GetFirstSelectedIndex() : -1;
  return row >= 0 ? static_cast<int32_t>(m_targets->GetItemData(row)) : -1;
}

// Caption and kind both have to match, so a letter that now belongs to another kind of drive is
// not taken for the saved one. Returns -1 when there is no such row.
int32_t HSendToDialog::FindTarget(const std::string& name, int32_t kind) const {
  for (int32_t r = 0; m_targets && r < m_targets->GetItemCount(); ++r) {
    const char* text = m_targets->GetItemText(0, r);
    if (text && name == text && m_targets->GetItemData(r) == kind) return r;
  }
  return -1;
}

// Sets the state just when it changes, compared with the button's own state.
void HSendToDialog::SetOkEnabled(bool on) {
  if (m_ok && m_ok->IsOwnEnabled() != on) m_ok->SetEnabled(on);
}

// Finds the pair by its still-image type and brings the check box and radios in line with it.
// SEND_TYPE_BMP gives m_format 1 and checks radio 2; a type not in the table, such as
// SEND_TYPE_NONE, switches the transfer off and leaves m_format at -1.
void HSendToDialog::SelectDiskFormat(int32_t type) {
  m_transfer = false;
  m_format = -1;
  for (size_t i = 0; i < std::size(kDiskFormats); ++i)
    if (kDiskFormats[i].single == type) {
      m_transfer = true;
      m_format = static_cast<int32_t>(i);
    }
  m_formatTransfer->SetCheck(m_transfer);
  // The group counts its radios from 1; 0 checks none.
  m_formats->SetCheckedIndex(m_format + 1);
}

// Keeps m_report and the check box together; CollectPageChoices reads m_report.
void HSendToDialog::SetExportReport(bool on) {
  m_report = on;
  m_exportReport->SetCheck(on);
}

// Chooses a row from code: keeps the old page's choices, moves the highlight, then shows the new
// page. An index outside the list hides the pages and changes nothing else.
void HSendToDialog::SelectTarget(int32_t index) {
  if (!m_targets || index >= m_targets->GetItemCount() || index < 0) {
    HidePages();
    return;
  }
  // The page shown so far keeps its choices for this run.
  if (m_targets->GetFirstSelectedIndex() >= 0) CollectPageChoices();
  m_targets->SetCurSel(index, true);
  const int32_t kind = SelectedKind();
  // Kinds 0 to 2 are the drives. Their format is set before the page is shown, with JPEG when no
  // disk choice was kept.
  if (kind >= 0 && kind <= 2) SelectDiskFormat(m_choices.diskValid ? m_choices.singleType : SEND_TYPE_JPG);
  m_choices.mediumType = kind;
  m_choices.mediumName = SelectedName();
  OnTargetChanged();
  SetExportReport(false);
}

// Shows the page of the highlighted row without collecting the old one; callers that need those
// choices collect them first.
void HSendToDialog::OnTargetChanged() {
  HidePages();
  // FollowSelection compares against these two to tell whether the shown page still fits the
  // highlight.
  m_shownName = SelectedName();
  m_shownKind = SelectedKind();
  switch (SelectedKind()) {
    case HEquipmentList::kHardDisk:
    case HEquipmentList::kUsb:
    case HEquipmentList::kDvd: ShowDiskPage(); break;
    case kDicomKind: ShowDicomPage(); break;
    case kPrinterKind: ShowPrinterPage(); break;
    case kNetworkKind: ShowNetworkPage(); break;
    // No row is chosen, or one of a kind without a page: nothing could be sent, so OK is disabled.
    default: SetOkEnabled(false); break;
  }
  Refresh();
}

void HSendToDialog::ShowDiskPage() {
  m_pathGroup->Show();
  m_property->Show();
  LoadTree();
  // A drive whose size cannot be read, or that has no free space, cannot be confirmed.
  SetOkEnabled(UpdateProperty());
  // A disc is written by a burn job; the other drives as folders.
  m_choices.mediumType = SelectedKind() == HEquipmentList::kDvd ? static_cast<int32_t>(SEND_MEDIUM_DISC)
                                                                : static_cast<int32_t>(HEquipmentList::kUsb);
  m_choices.mediumName = SelectedName();
  if (m_choices.diskValid)
    SelectDiskFormat(m_choices.singleType);
  else
    SelectDiskFormat(SEND_TYPE_JPG);
  SetExportReport(m_choices.reportType == SEND_TYPE_RTF);
}

// Roots the tree at the chosen drive and selects the folder used last, if it can be used there.
void HSendToDialog::LoadTree() {
  const std::string drive = SelectedName();
  if (drive.empty()) return;
  m_tree->SetRootPath(drive.c_str());
  HFsObj fs;
  // The saved folder counts when it lies on this drive, regardless of the letter's case, and still
  // exists. With "E:\Out" saved and "D:" chosen, the tree opens at the root of D:.
  if (!m_choices.initPath.empty() && std::toupper(static_cast<unsigned char>(m_choices.initPath[0])) == std::toupper(static_cast<unsigned char>(drive[0])) && fs.IsDirectory(m_choices.initPath.c_str()))
    m_tree->SelectPath(m_choices.initPath.c_str());
  else
    m_tree->SelectPath(drive.c_str());
  m_tree->Show();
}

// Shows the drive's size, free space and used share, and returns whether there is free space,
// which decides on the OK button.
bool HSendToDialog::UpdateProperty() {
  const std::string drive = SelectedName();
  uint32_t total = 0, available = 0;
  // A total of 0 is treated like a failed query, which also keeps the division below from dividing
  // by zero.
  if (drive.empty() || !QueryDriveCapacity(drive[0], total, available) || total == 0) {
    m_percent->SetText("0 %");
    m_total->SetText("0 MB");
    m_free->SetText("0 MB");
    return false;
  }
  // Taking the smaller value keeps the unsigned subtraction from wrapping should the free space be
  // reported above the total. With a total of 1000000 and 250000 available the used share is 0.75,
  // and the labels show 976 MB and 244 MB.
  const double used = double(total - std::min(total, available)) / double(total);
  m_bar->Reset(100);
  // The bar cuts the fraction off while the label rounds it: a share of 0.756 moves the bar to 75
  // and prints 76%.
  m_bar->StepBy(static_cast<int32_t>(used * 100.0));
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", used * 100.0);
  m_percent->SetText(text);
  std::snprintf(text, sizeof text, "%lu MB", static_cast<unsigned long>(total / 1024));
  m_total->SetText(text);
  // Less than a full megabyte is shown as 1 MB as long as something is free: 500 gives 1 and 0
  // gives 0. The result is therefore 0 just when the drive is full.
  const uint32_t freeMb = available < 1024 ? (available > 0 ? 1 : 0) : available / 1024;
  std::snprintf(text, sizeof text, "%lu MB", static_cast<unsigned long>(freeMb));
  m_free->SetText(text);
  return freeMb > 0;
}

void HSendToDialog::ShowDicomPage() {
  m_servers->Show();
  // The lists have to be filled before the saved names can be ticked.
  FillServerLists();
  // One server in either list is enough to enable OK here; whether one is ticked is checked in
  // OnOK.
  SetOkEnabled(m_storage->GetItemCount() + m_print->GetItemCount() > 0);
  m_choices.mediumType = kDicomKind;
  m_choices.mediumName = SelectedName();
  if (m_choices.dicomValid) {
    MarkSavedNames(m_storage, m_choices.storageServers);
    MarkSavedNames(m_print, m_choices.printServers);
  }
}

void HSendToDialog::ShowPrinterPage() {
  m_printerGroup->Show();
  // The digital image print services name the printers a send prints on.
  std::vector<std::string> services;
  // The receiver gets the address of the local vector and has to fill it before SendMail returns,
  // as the names are read right after.
  SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_LIST_DIGITAL, reinterpret_cast<intptr_t>(&services));
  m_printerCombo->DeleteAllItems();
  for (const std::string& name : services) m_printerCombo->InsertItem(name.c_str(), -1, 0, nullptr, 0);
  SetOkEnabled(m_printerCombo->GetCount() > 0);
  m_choices.mediumType = kPrinterKind;
  m_choices.mediumName = SelectedName();
  // Needs the combo box already filled, since it looks for the saved name among its entries.
  RestorePrinter();
}

// The services are asked for again each time the page is shown, so the list follows the presets as
// they are then. The ticks and the format come from the kept choices, or JPEG when there are none.
void HSendToDialog::ShowNetworkPage() {
  m_networkPage->Show();
  m_services->DeleteAllItems();
  for (const HNetworkStoragePresetData& service : QueryNetworkStorageServices()) {
    const char* cells[] = {"", service.name.c_str()};
    m_services->InsertItem(new HListItem(2, cells), -1);
  }
  m_services->Refresh();
  SetOkEnabled(m_services->GetItemCount() > 0);
  m_choices.mediumType = kNetworkKind;
  m_choices.mediumName = SelectedName();
  if (m_choices.networkValid) {
    MarkSavedNames(m_services, m_choices.networkServices);
    SelectNetworkFormat(m_choices.netSingleType);
  } else {
    SelectNetworkFormat(SEND_TYPE_JPG);
  }
  m_netReport->SetCheck(m_choices.netReportType == SEND_TYPE_RTF);
}

// In contrast to SelectDiskFormat, a type that is not in the table leaves the current radio as it
// is.
void HSendToDialog::SelectNetworkFormat(int32_t type) {
  for (size_t i = 0; i < std::size(kDiskFormats); ++i)
    if (kDiskFormats[i].single == type) {
      m_netFormat = static_cast<int32_t>(i);
      m_netFormats->SetCheckedIndex(m_netFormat + 1);
    }
}

// Chooses the printer used last when an entry has exactly that name, otherwise the first entry. An
// empty list is left without a choice.
void HSendToDialog::RestorePrinter() {
  if (m_printerCombo->GetCount() == 0) return;
  int16_t chosen = 0;
  if (m_choices.printValid && !m_choices.printers.empty()) {
    const int16_t found = m_printerCombo->FindStringExact(m_choices.printers.front().c_str(), 0);
    if (found >= 0) chosen = found;
  }
  m_printerCombo->SetCurSel(chosen);
}

void HSendToDialog::FillServerLists() {
  // 3 and 11 are the service kinds that ServerNames passes on for storage and print; DefaultTarget
  // asks with the same two.
  for (auto [list, kind] : {std::pair{m_storage, 3}, std::pair{m_print, 11}}) {
    list->DeleteAllItems();
    for (const std::string& name : ServerNames(kind)) {
      const char* cells[] = {"", name.c_str()};
      list->InsertItem(new HListItem(2, cells), -1);
    }
    list->Refresh();
  }
}

// Selects the rows whose names were saved and then draws the ticks. It adds to the selection, so
// the list should be freshly filled. A saved name that is no longer listed is passed over and is
// gone from the choices at the next collecting.
void HSendToDialog::MarkSavedNames(HListView* list, const std::vector<std::string>& names) {
  for (int32_t r = 0; r < list->GetItemCount(); ++r) {
    const char* name = list->GetItemText(1, r);
    if (name && std::find(names.begin(), names.end(), name) != names.end()) list->SetItemSelected(r, true);
  }
  MarkSelectedRows(list);
}

// The tick in column 0 just mirrors the row's selection; the selection is what CheckedNames reads.
// This has to run after each change of the selection, or the display falls behind.
void HSendToDialog::MarkSelectedRows(HListView* list) {
  static constexpr char kCheckMark[] = "\x19";
  for (int32_t r = 0; r < list->GetItemCount(); ++r) {
    const HListItem* row = list->GetItem(r);
    list->SetItemText(0, r, row && row->IsSelected() ? kCheckMark : "");
  }
  list->RepaintAll();
}

// The names come in list order, not in the order in which they were ticked.
std::vector<std::string> HSendToDialog::CheckedNames(HListView* list) const {
  std::vector<std::string> names;
  for (int32_t r = 0; r < list->GetItemCount(); ++r)
    if (list->GetItem(r) && list->GetItem(r)->IsSelected()) names.push_back(list->GetItemText(1, r));
  return names;
}

// Reads the page named by m_choices.mediumType, not by the highlighted row: when FollowSelection
// calls, the highlight has already moved while the controls still hold the old page. The caller
// therefore changes mediumType after the call, except in OnOK, where row and page agree.
void HSendToDialog::CollectPageChoices() {
  if (m_choices.mediumType == kDicomKind) {
    m_choices.SetDicomServers(CheckedNames(m_storage), CheckedNames(m_print));
    return;
  }
  if (m_choices.mediumType == kPrinterKind) {
    const int16_t row = m_printerCombo->GetCurSel();
    const char* name = row >= 0 ? m_printerCombo->GetItemText(row) : nullptr;
    // No printer chosen is kept as an empty list, which Queue reports as a print service that
    // cannot be found.
    m_choices.SetPrinters(name ? std::vector<std::string>{name} : std::vector<std::string>{});
    return;
  }
  if (m_choices.mediumType == kNetworkKind) {
    // The index is held within 0 to 3, so the table is never read outside its four entries.
    const FormatPair& format = kDiskFormats[std::clamp<int32_t>(m_netFormat, 0, std::size(kDiskFormats) - 1)];
    m_choices.SetNetworkChoices(format.single, format.multi, m_netReport->GetCheck() ? SEND_TYPE_RTF : SEND_TYPE_NONE,
                                CheckedNames(m_services));
    return;
  }
  // No row, or a kind without a page, leaves nothing to collect.
  if (m_choices.mediumType < 0 || m_choices.mediumType > 2) return;
  char path[kTreePathSize] = {};
  // Falls back to the drive's name when the tree gives no folder.
  std::string chosen = m_tree && m_tree->GetSelectedPath(path) == 0 && path[0] ? path : m_choices.mediumName;
  // A folder of another drive than the one chosen is never where the data
  // goes: the chosen drive's root is.
  const auto letter = [](const std::string& path) { return std::toupper(static_cast<unsigned char>(path[0])); };
  // With E: chosen and the tree still at "D:\Exams", the target becomes "E:\".
  if (!m_choices.mediumName.empty() && letter(chosen) != letter(m_choices.mediumName))
    chosen = m_choices.mediumName + "\\";
  // Without a format transfer both types stay SEND_TYPE_NONE, which ChooseSendDestination accepts
  // just when a report is to be sent.
  int32_t single = SEND_TYPE_NONE, multi = SEND_TYPE_NONE;
  if (m_transfer && m_format >= 0 && m_format < static_cast<int32_t>(std::size(kDiskFormats))) {
    single = kDiskFormats[m_format].single;
    multi = kDiskFormats[m_format].multi;
  }
  m_choices.SetDiskChoices(chosen, single, multi, m_report ? SEND_TYPE_RTF : SEND_TYPE_NONE);
}

// Two kinds of list mail lead here, and either may come for a row whose page is already up; that
// case ends at once, so the user's entries on the page are not reset.
void HSendToDialog::FollowSelection() {
  if (SelectedName() == m_shownName && SelectedKind() == m_shownKind) return;
  // The page left keeps its choices for this run.
  CollectPageChoices();
  m_choices.mediumType = SelectedKind();
  m_choices.mediumName = SelectedName();
  OnTargetChanged();
}

namespace {
bool IsSystemDrive(const char* name) {
  return name && std::toupper(static_cast<unsigned char>(name[0])) == 'C' && name[1] == ':';
}
}  // namespace

// Picks in this order: the first USB drive, the DICOM row when a storage or print server is
// configured, the first row that is not C:, and at last row 0. With the rows "C:", "DICOM" and
// "Printer" and no server configured, it still gives row 1, the DICOM row.
int32_t HSendToDialog::DefaultTarget() const {
  const int32_t rows = m_targets ? m_targets->GetItemCount() : 0;
  for (int32_t r = 0; r < rows; ++r)
    if (m_targets->GetItemData(r) == HEquipmentList::kUsb) return r;
  if (!ServerNames(3).empty() || !ServerNames(11).empty()) {
    const int32_t dicom = FindTarget("DICOM", kDicomKind);
    if (dicom >= 0) return dicom;
  }
  for (int32_t r = 0; r < rows; ++r)
    if (!IsSystemDrive(m_targets->GetItemText(0, r))) return r;
  return 0;
}

// Whether loading worked is not asked: with nothing loaded the name matches no row, and
// DefaultTarget decides.
void HSendToDialog::RestoreChoices() {
  LoadSendToChoices(m_choices);
  const int32_t found = FindTarget(m_choices.mediumName, m_choices.mediumType);
  // The drive the system runs from is never offered first, even when an
  // earlier send went there.
  const bool system = found >= 0 && IsSystemDrive(m_targets->GetItemText(0, found));
  SelectTarget(found < 0 || system ? DefaultTarget() : found);
}

void HSendToDialog::OnMail(HMessage& record) { HBaseDialog::OnMail(record); }

void HSendToDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CHECK_TOGGLED && record.senderId == kFormatTransferId) {
    // Switching the transfer back on starts at JPEG again, not at the format chosen before.
    SelectDiskFormat(record.param != 0 ? SEND_TYPE_JPG : SEND_TYPE_NONE);
    return;
  }
  if (record.mailId == WN_CHECK_TOGGLED && record.senderId == kExportReportId) {
    m_report = record.param != 0;
    return;
  }
  if (record.mailId == WN_GROUP_CHANGED && record.senderId == kNetFormatGroupId) {
    // The group counts its radios from 1, so 1 becomes index 0 of kDiskFormats; 0 or a number
    // above 4 leaves the format unchanged.
    if (record.param >= 1 && record.param <= static_cast<int32_t>(std::size(kDiskFormats))) m_netFormat = record.param - 1;
    return;
  }
  // The keys' selection and a click on a row both choose the page of the
  // row the list highlights.
  if ((record.mailId == LV_MAIL_SELECTION || record.mailId == IV_CURRENT_ROW) && record.senderId == kTargetListId) {
    FollowSelection();
    return;
  }
  // A click on a server or service row (or past the rows) has changed the
  // list's choice by the time its mail arrives.
  const bool choice = record.mailId == LV_MAIL_SELECTION || record.mailId == IV_CURRENT_ROW ||
                      record.mailId == IV_CLICK_ON_NOTHING;
  // Null for other senders, whose mails go on to the base dialog.
  HListView* list = record.senderId == kStorageListId ? m_storage
                    : record.senderId == kPrintListId ? m_print
                    : record.senderId == kServiceListId ? m_services
                                                        : nullptr;
  if (choice && list) {
    MarkSelectedRows(list);
    return;
  }
  HBaseDialog::OnChildMail(record);
}

void HSendToDialog::OnChildNotify(HChildMessage& record) {
  if (record.mailId == HEquipmentList::kDriveArrivedOrRemovedNotify && record.param == 1) {
    // The chosen drive went: another target takes its place.
    const std::string name = SelectedName();
    if (!name.empty() && std::toupper(static_cast<unsigned char>(name[0])) == static_cast<char>(record.data)) {
      // The leaving drive's row is still counted here. If it is row 0 the next row takes over,
      // otherwise the first one does.
      const int32_t row = m_targets->GetFirstSelectedIndex();
      SelectTarget(row == 0 ? 1 : 0);
    }
    return;
  }
  if (record.mailId == HEquipmentList::kMediumEventNotify) {
    // The chosen disc drive's medium came or went: its space and the OK
    // button follow what is in the drive now.
    const std::string name = SelectedName();
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(record.data & 0xFF)));
    // The caption must be just a letter and a colon, so "DICOM" is not mistaken for drive D:.
    const bool named = name.size() == 2 && name[1] == ':' &&
                       std::toupper(static_cast<unsigned char>(name[0])) == letter;
    // With a disc drive chosen, an event for another letter refreshes the page too.
    if (SelectedKind() == HEquipmentList::kDvd || named) {
      OnTargetChanged();
    }
    return;
  }
  // An arrived drive already has its row and leaves the chosen target as it is.
  if (record.mailId == HEquipmentList::kDriveArrivedOrRemovedNotify) return;
  HBaseDialog::OnChildNotify(record);
}

// Collects the visible page and checks it for its medium; on a warning the dialog stays open and
// nothing is stored. A disc is not checked for a folder, and the printer page is covered by OK
// being disabled while no printer is listed.
void HSendToDialog::OnOK() {
  m_choices.mediumType = SelectedKind();
  m_choices.mediumName = SelectedName();
  CollectPageChoices();
  if (m_choices.mediumType == HEquipmentList::kUsb || m_choices.mediumType == HEquipmentList::kHardDisk) {
    if (m_choices.initPath.empty() || !HFsObj().IsDirectory(m_choices.initPath.c_str())) {
      ShowWarningBoxUi(Translate(kIllegalPath));
      return;
    }
  } else if (m_choices.mediumType == kDicomKind) {
    if (m_choices.storageServers.empty() && m_choices.printServers.empty()) {
      ShowWarningBoxUi(Translate(kNoServer));
      return;
    }
  } else if (m_choices.mediumType == kNetworkKind) {
    if (m_choices.networkServices.empty()) {
      ShowWarningBoxUi(Translate(kNoNetworkService));
      return;
    }
  }
  // The choices are saved just on a valid OK, so cancelling leaves the stored ones as they were.
  // The send goes on even if the store fails, since the caller takes the choices from the dialog.
  SaveSendToChoices(m_choices);
  EndDialog(DIALOG_OK);
}

// ---------------------------------------------------------------- conflicts

HFileConflictPromptImp* HFileConflictPromptImp::Shared() {
  static HFileConflictPromptImp prompt;
  return &prompt;
}

// Asks about the path the prompt was given and hands the answer back once the dialog is closed.
// Just the file's own name is shown, cut to 255 characters: "E:\Out\A1.jpg" appears as "A1.jpg".
void HFileConflictPromptImp::Run() {
  const std::string& path = GetPath();
  const size_t cut = path.find_last_of('\\');
  const std::string name = (cut == std::string::npos ? path : path.substr(cut + 1)).substr(0, 255);
  HFileConflictDialog dialog(name);
  dialog.DoModal();
  SetAnswer(dialog.GetChoice());
}

// The dialog takes the name alone; Run reads the user's answer with GetChoice after DoModal.
HFileConflictDialog::HFileConflictDialog(const std::string& name)
    : HBaseDialog(nullptr, kObjectId, (kScreenWidth - kWidth) / 2, (kScreenHeight - kHeight) / 2, kWidth, kHeight,
                  GetDialogFactory(0)) {
  CreateChildMailQueue(16);
  SetTitle(Translate("File Conflict"));
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  Shown(f->CreateLabel(this, kQuestionId, 20, 40, 540, 26), "The following file already exists");
  HLabel* label = f->CreateLabel(this, kNameId, 20, 90, 540, 26);
  // Set directly and not through Shown, which would send the file name through the translation.
  label->SetText(name.c_str());
  label->Show();
  const struct {
    int32_t id, x;
    const char* text;
  } buttons[] = {{kOverwriteId, 20, "Overwrite"},      {kLeaveId, 150, "Leave"}, {kOverwriteAllId, 280, "Overwrite All"},
                 {kLeaveAllId, 410, "Leave All"}, {kCancelId, 540, "Cancel"}};
  for (const auto& b : buttons) Shown(f->CreateButton(this, b.id, b.x, 170, 113, 40), b.text);
}

void HFileConflictDialog::OnChildMail(HChildMessage& record) {
  if (record.mailId != WN_CLICK) {
    HBaseDialog::OnChildMail(record);
    return;
  }
  // The choice is stored before EndDialog, because Run picks it up as soon as the modal call
  // returns. A click on another control is left to the base class and does not close the dialog by
  // way of this method.
  switch (record.senderId) {
    case kOverwriteId: m_choice = HFileConflictPrompt::OVERWRITE; break;
    case kLeaveId: m_choice = HFileConflictPrompt::LEAVE; break;
    case kOverwriteAllId: m_choice = HFileConflictPrompt::OVERWRITE_ALL; break;
    case kLeaveAllId: m_choice = HFileConflictPrompt::LEAVE_ALL; break;
    case kCancelId: m_choice = HFileConflictPrompt::CANCEL; break;
    default: HBaseDialog::OnChildMail(record); return;
  }
  EndDialog(record.senderId);
}

// ---------------------------------------------------------------- sending

HExamInfoData ExamInfoOf(const HExamNodeData& exam, const std::string& folder, const std::vector<std::string>& files) {
  HExamInfoData info;
  info.archiveFolder = folder;
  info.patientIndex = exam.TAG_PatientIndex;
  info.studyIndex = exam.TAG_StudyIndex;
  info.seriesIndex = exam.TAG_SeriesIndex;
  info.patientId = exam.TAG_PatientID;
  info.studyText = exam.TAG_StudyID;
  info.seriesText = exam.TAG_SeriesID;
  info.patientName = exam.TAG_PatientsLastName;
  info.examType = exam.TAG_ExamType;
  info.examDateTime = exam.TAG_SeriesDateTime;
  info.files = files;
  // Movies and SEND_TYPE_MFR files count as cine, the rest as stills, so a movie among three files
  // gives 1 cine and 2 stills.
  for (const std::string& file : files) {
    const int32_t type = GetFileTypeByExtension(file.c_str());
    if (IsMovieFileType(type) || type == SEND_TYPE_MFR)
      ++info.cineCount;
    else
      ++info.stillCount;
  }
  // An empty file list carries no types to count, so the numbers come from the exam's own record.
  if (files.empty()) {
    info.stillCount = exam.TAG_ImageNumber;
    info.cineCount = exam.TAG_ClipNumber;
  }
  return info;
}

// Asks the print service manager for a service by name. The settings are written on success and
// left alone otherwise.
bool FindPrintService(const std::string& name, HSendToPrinterSettings& settings) {
  PrintServiceInfo info;
  // The name has to be shorter than the field, so that there is room for its end mark; memcpy does
  // not write one.
  if (name.empty() || name.size() >= sizeof info.name) return false;
  std::memcpy(info.name, name.data(), name.size());
  HObject asker;
  // The same record carries the question and the answer: the name goes in, and on a reply of 1 the
  // rest has been filled in.
  if (asker.SendMail(PRINT_SERVICE_ID, MAIL_PRINT_SERVICE_QUERY, PRINT_QUERY_FIND, reinterpret_cast<intptr_t>(&info)) != 1)
    return false;
  settings = PrinterSettingsOf(info);
  return true;
}

// Shows the dialog and copies what the chosen medium needs into the request; fields of the other
// media keep their values. False when the user cancels, the medium is unknown, or a drive was
// chosen with neither images nor a report to send.
bool HSendRequest::ChooseSendDestination() {
  HSendToDialog dialog;
  if (dialog.DoModal() != DIALOG_OK) return false;
  const HSendToChoices& c = dialog.GetChoices();
  // The dialog's target kinds are used as SEND_MEDIUM codes without conversion, so the two sets of
  // numbers have to stay equal.
  medium = c.mediumType;
  switch (medium) {
    case SEND_MEDIUM_DISK:
    case SEND_MEDIUM_USB:
    case SEND_MEDIUM_DISC: {
      std::string path;
      // The getter's result needs no check, as OnOK has just collected this medium's page and so
      // set its flag.
      c.GetDiskChoices(path, singleType, multiType, reportType);
      destination = path.substr(0, 255);
      return !(singleType == SEND_TYPE_NONE && reportType == SEND_TYPE_NONE);
    }
    case SEND_MEDIUM_DICOM: c.GetDicomServers(storageServers, printServers); return true;
    case SEND_MEDIUM_PRINTER: c.GetPrinters(printers); return true;
    case SEND_MEDIUM_NETWORK: c.GetNetworkChoices(singleType, multiType, reportType, networkServices); return true;
    default: return false;
  }
}

// Makes one item per exam and chosen service, grouped by service: 3 exams and 2 services give 6
// items, the first three for the first service. A chosen name that is no longer configured gives
// none.
std::vector<HSendToExamItem> NetworkItems(const std::vector<HSendToExamItem>& exams,
                                          const std::vector<std::string>& chosen,
                                          const std::vector<HNetworkStoragePresetData>& services) {
  std::vector<HSendToExamItem> items;
  for (const std::string& name : chosen)
    for (const HNetworkStoragePresetData& service : services) {
      if (service.name != name) continue;
      // Taken by value on purpose: each service writes its own connection data into its copy, and
      // the callers' items stay as they were.
      for (HSendToExamItem item : exams) {
        item.extra[HPatientFileHandlerInterface::NET_LOCAL_PATH].clear();
        item.extra[HPatientFileHandlerInterface::NET_NAME] = service.name;
        item.extra[HPatientFileHandlerInterface::NET_HOST] = service.ipAddress;
        item.extra[HPatientFileHandlerInterface::NET_USER] = service.userName;
        item.extra[HPatientFileHandlerInterface::NET_PASSWORD] = service.password;
        item.extra[HPatientFileHandlerInterface::NET_SHARE] = service.sharedDirectory;
        items.push_back(std::move(item));
      }
    }
  return items;
}

namespace {
// Tells the user how the DICOM sends of one Send To ended, once all of
// them have: a send runs in the background, and without a word the user
// cannot know whether the server has the images.
class HDicomSendOutcome : public HObject {
 public:
  // Made with new and deleted by itself after its message, so nobody else may keep or delete it.
  // The ids are those of the tasks to wait for.
  HDicomSendOutcome(HObject* parent, std::vector<int32_t> tasks)
      : HObject(parent, HObject::AutoId{}), m_tasks(std::move(tasks)) {
    SubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
  }
  ~HDicomSendOutcome() override { UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER); }
  // The sender's tasks' ids.
  static std::vector<int32_t> TaskIds() {
    std::vector<int32_t> ids;
    for (const HDicomSendTask& t : HBackgroundDicomSender::GetInstance().GetTasks()) ids.push_back(t.id);
    return ids;
  }
  // Looks at the tasks afresh on each idle tick and leaves as soon as one is still queued or
  // running, so the message comes once, for the whole group. A single task that ended other than
  // Done makes the result a failure.
  void OnMail(HMessage& record) override {
    if (record.mailId != LOOP_MAIL_IDLE || m_told) return;
    std::string why;
    bool failed = false;
    for (const int32_t id : m_tasks) {
      HDicomSendTask t;
      // A task the sender no longer knows is passed over, so it cannot hold the message back.
      if (!HBackgroundDicomSender::GetInstance().GetTask(id, t)) continue;
      if (t.state == HDicomSendTask::Queued || t.state == HDicomSendTask::Running) return;
      if (t.state == HDicomSendTask::Done) continue;
      failed = true;
      // The first reason found is shown: the task's own text, or else that of its first failed
      // leaf with a text.
      if (why.empty()) why = t.text;
      for (const HDicomSendLeaf& leaf : t.leaves)
        if (why.empty() && leaf.state == HDicomSendLeaf::Failed) why = leaf.text;
    }
    // Set and unsubscribed before the box opens: an idle mail handled while it is up would
    // otherwise tell the outcome a second time and delete the object twice.
    m_told = true;
    UnsubscribeMail(LOOP_MAIL_IDLE, ANY_SENDER);
    std::string text = Translate(failed ? "Send to DICOM server failed." : "Sent to DICOM server successfully.");
    if (failed && !why.empty()) text += std::string("\n") + why;
    ShowWarningBoxUi(text.c_str());
    // Has to be the last step, as no member may be touched afterwards.
    delete this;
  }

 private:
  std::vector<int32_t> m_tasks;
  bool m_told = false;
};
}  // namespace

// False means either that the user chose no destination or that Queue could not send.
bool HSendRequest::SendSelectedFiles(const std::vector<HExamInfoData>& exams, HInfoHandlerStrategy* reporter) {
  if (!ChooseSendDestination()) return false;
  return Queue(exams, reporter);
}

// Needs medium and the fields that go with it, as ChooseSendDestination sets them. Builds one item
// per exam, sets the manager up for the medium and sends. The reporter may be null as far as the
// missing print service is concerned.
bool HSendRequest::Queue(const std::vector<HExamInfoData>& exams, HInfoHandlerStrategy* reporter) {
  const bool disk = medium == SEND_MEDIUM_DISK || medium == SEND_MEDIUM_USB || medium == SEND_MEDIUM_DISC;
  std::vector<HSendToExamItem> items;
  for (const HExamInfoData& exam : exams) {
    HSendToExamItem item;
    item.destination = destination;
    item.archiveFolder = exam.archiveFolder;
    item.patientId = exam.patientId;
    item.studyId = exam.studyText;
    item.seriesId = exam.seriesText;
    item.displayText = exam.patientName;
    item.patientIndex = exam.patientIndex;
    item.studyIndex = exam.studyIndex;
    item.examIndex = exam.seriesIndex;
    item.examDateTime = exam.examDateTime;
    // A drive send without an image format carries the report alone, so its items announce 0
    // images and 0 clips.
    const bool counted = !(disk && singleType == SEND_TYPE_NONE);
    item.imageCount = counted ? exam.stillCount : 0;
    item.clipCount = counted ? exam.cineCount : 0;
    item.files = exam.files;
    items.push_back(std::move(item));
  }
  HSendToManagerEx manager(medium);
  HDicomAppToolkit::GetInstance().FillJobData(manager.GetJobData());
  if (disk) {
    // For drives that take folders the user is asked about files that already exist; a disc job
    // gets the answer Overwrite in advance and so needs no question.
    if (medium != SEND_MEDIUM_DISC) manager.SetConflictPrompt(HFileConflictPromptImp::Shared());
    else manager.SetPresetAnswer(HFileConflictPrompt::OVERWRITE);
    manager.SetFileTypes(singleType, multiType, reportType);
  } else if (medium == SEND_MEDIUM_DICOM) {
    manager.SetDicomServers(storageServers, printServers);
  } else if (medium == SEND_MEDIUM_NETWORK) {
    manager.SetConflictPrompt(HFileConflictPromptImp::Shared());
    manager.SetFileTypes(singleType, multiType, reportType);
    // The items built above serve as patterns here and are replaced by one copy per chosen
    // service.
    items = NetworkItems(items, networkServices, QueryNetworkStorageServices());
  } else if (medium == SEND_MEDIUM_PRINTER) {
    HSendToPrinterSettings settings;
    // Just the first printer of the list is used, which is also the one that the dialog's combo
    // box chose.
    if (printers.empty() || !FindPrintService(printers.front(), settings)) {
      if (reporter) reporter->ShowError(Translate(kNoPrintService));
      return false;
    }
    manager.SetPrinterSettings(settings);
  }
  // The ids before the send are kept because Send returns just a success flag. With 3 and 4 before
  // and 3, 4 and 5 after, task 5 is the new one to follow.
  const std::vector<int32_t> before = medium == SEND_MEDIUM_DICOM ? HDicomSendOutcome::TaskIds() : std::vector<int32_t>{};
  const bool sent = manager.Send(items, reporter);
  if (sent && medium == SEND_MEDIUM_DICOM) {
    std::vector<int32_t> added;
    for (const int32_t id : HDicomSendOutcome::TaskIds())
      if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
    // Without a new task there is nothing to wait for and no message follows. Otherwise the
    // watcher hangs under the patient application's object and outlives this call.
    if (!added.empty()) new HDicomSendOutcome(FindObjectById(PATIENT_APP_OBJECT_ID), std::move(added));
  }
  return sent;
}
