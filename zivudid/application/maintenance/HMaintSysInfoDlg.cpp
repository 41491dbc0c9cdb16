/*
 * Shows the product's details and version numbers on two tabbed pages and exports the same lines
 * as text. Each page gathers its lines in its constructor through BuildLines, partly by sending
 * mails to other objects, and CreateContent later turns them into list rows. The dialog joins the
 * lines of both pages into m_exportText as soon as the pages exist, so an export writes the state
 * at the time the dialog was opened. AddVersionItems serves both pages and divides the version
 * items between them by show mode.
 */
#include "zivudid/application/maintenance/HMaintSysInfoDlg.h"

#include <cstdio>

#include "zivudid/application/maintenance/HMaintConfigServer.h"
#include "zivudid/application/maintenance/HSystemVersionCode.h"
#include "zivudid/application/periapp/player/HFileDialog.h"
#include "zivudid/application/periapp/player/HFileManager.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HInstallPresetServer.h"
#include "zivudid/application/preset/HSetupPages.h"
#include "zivudid/component/Maintenance/HVersionItems.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kAboutPageId = 0x8002, kAboutListId = 0x8003, kDetailPageId = 0x8004, kDetailListId = 0x8005;
constexpr uint16_t kMacAddressParam = 24;
constexpr int32_t kUpgradeVersionId = 0xF000;
const std::string kSeparator = std::string(53, '=') + "\n";

// A temporary object does the sending, so the pages need no link to the server. The parameter must
// be kQueryParam, as the server hands a query with any other one to its base class.
intptr_t AskConfigServer(int32_t mail, intptr_t data = 0) {
  HObject asker;
  return asker.SendMail(HMaintConfigServer::kId, mail, HMaintConfigServer::kQueryParam, data);
}

// Turns a null answer into an empty text, because a null pointer must not reach a std::string.
const char* TextAnswer(intptr_t answer) { return answer ? reinterpret_cast<const char*>(answer) : ""; }

}  // namespace

std::string SysInfoMacAddressText() {
  HObject asker;
  const auto* mac =
      reinterpret_cast<const uint8_t*>(asker.SendMail(INSTALL_PRESET_SERVER_ID, MAIL_INSTALL_HARDWARE_ADDRESS, kMacAddressParam, 0));
  if (!mac) return "NULL";
  // Six pairs of hex digits and five spaces make 17 characters, as in "00 1A 2B 3C 4D 5E", and the
  // closing zero makes 18.
  char text[18];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  return text;
}

std::string SysInfoRegulationText() {
  HObject asker;
  switch (asker.SendMail(LAW_STORE_ID, MAIL_LAW_QUERY, 0, 0)) {
    case 0:
      return "FDA";
    case 1:
      return "SFDA";
    case 2:
      return "CE";
    default:
      return "Unkown";
  }
}

namespace {

// Gives one "title:value" line for each entry, for example "Product:M5".
void AppendLines(std::string& out, const std::vector<_SYS_VER_INFO_DATA>& lines) {
  for (const _SYS_VER_INFO_DATA& line : lines) out += std::string(line.title) + ":" + line.value + "\n";
}
}  // namespace

HSysAboutPageBase::HSysAboutPageBase(int32_t id, int32_t listId, int32_t listX, int32_t listWidth, int32_t focus)
    : HAbstractPage(id), m_listId(listId), m_listX(listX), m_listWidth(listWidth), m_focus(focus) {}

void HSysAboutPageBase::AddVersionItems(bool detail) {
  HVersionItemManager& versions = HVersionItemManager::Instance();
  for (int32_t id : versions.Ids()) {
    // This item is left out on both pages; the About page writes a "UPG Version" line of its own.
    if (id == kUpgradeVersionId) continue;
    const int32_t mode = versions.GetShowMode(id);
    // With detail set only SHOW_DETAIL items pass, without it all the others, so no item shows up
    // on both pages.
    if ((mode == HVersionItemManager::SHOW_DETAIL) != detail) continue;
    AddLine(Translate(versions.GetName(id)), versions.GetVersion(id), mode);
  }
}

void HSysAboutPageBase::CreateContent() {
  HCtrlAbstractFactory* f = GetFactory() ? GetFactory() : GetDialogFactory(0);
  m_list = f->CreateListView(this, m_listId, m_listX, 20, m_listWidth, 555);
  m_list->SetFocusIndex(m_focus);
  if (m_list->GetViewMode() != LV_MODE_DETAILS) m_list->SetViewMode(LV_MODE_DETAILS);
  // Two equal columns share the width less 40: a page 750 wide gives 355 for each.
  const auto column = static_cast<int16_t>((GetWidth() - 40) / 2);
  const int16_t widths[] = {column, column};
  const char* titles[] = {Translate("Title"), Translate("Status")};
  m_list->SetColumnWidths(2, widths);
  m_list->SetHeaderTitles(2, widths, titles);
  // Both page classes have built their lines in the constructor; without this check each line
  // would be listed twice.
  if (!m_built) BuildLines();
  for (const _SYS_VER_INFO_DATA& line : m_lines) {
    const char* cells[] = {line.title, line.value.c_str()};
    m_list->InsertItem(new HListItem(2, cells), -1);
  }
  m_list->Show();
}

// The lines are built here and not at the first showing, because the dialog reads them for the
// export before any page needs to be shown.
HSysAboutPage::HSysAboutPage() : HSysAboutPageBase(kAboutPageId, kAboutListId, 13, 722, 2) { BuildLines(); }

void HSysAboutPage::BuildLines() {
  AddLine(Translate("Product"), TextAnswer(AskConfigServer(HMaintConfigServer::MAIL_PRODUCT_NAME, 0)), kSysInfoFixedLine);
  AddLine(Translate("System Version"), HSystemVersionCode().GetText(), kSysInfoFixedLine);
  AddLine(Translate("UPG Version"), std::string(kSystemSoftwareVersion) + Translate("TestVersion"), kSysInfoFixedLine);
  AddLine(Translate("Manufacturer"), Translate(TextAnswer(AskConfigServer(HMaintConfigServer::MAIL_MANUFACTURER))),
          kSysInfoFixedLine);
  AddLine(Translate("Product Logo"),
          Translate(AskConfigServer(HMaintConfigServer::MAIL_PRODUCT_LOGO_ON) != 0 ? "On" : "Off"), kSysInfoFixedLine);
  AddLine(Translate("MAC Address"), SysInfoMacAddressText(), kSysInfoFixedLine);
  AddLine(Translate("Regulation Type"), SysInfoRegulationText(), kSysInfoFixedLine);
  AddVersionItems(false);
  m_built = true;
}

HSysAboutDetailPage::HSysAboutDetailPage() : HSysAboutPageBase(kDetailPageId, kDetailListId, 20, 744, 4) {
  BuildLines();
}

void HSysAboutDetailPage::BuildLines() {
  AddVersionItems(true);
  m_built = true;
}

HMaintSysInfoDlg::HMaintSysInfoDlg(HObject* parent, int32_t id, int32_t x, int32_t y)
    : HPanelCtrl(parent, id, x, y, kWidth, kHeight) {
  AddSetupPageGround(this);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_export = f->CreateButton(this, kExportButtonId, 672, 660, 100, 38);
  m_export->SetText(Translate("Export"));
  m_export->SetFocusIndex(3);
  m_export->Show();
  m_pages = f->CreatePageCtrl(this, kPageCtrlId, 27, 20, 750, 615);
  m_pages->SetFocusIndex(1);
  m_pages->Show();
  m_about = new HSysAboutPage;
  m_pages->AddPage(Translate("About"), m_about);
  m_detail = new HSysAboutDetailPage;
  m_pages->AddPage(Translate("About Detail"), m_detail);
  CreateChildMailQueue(32);
  // The text can only be put together once both pages exist. It holds the About lines, a line of
  // two spaces, the separator, the detail lines and the separator again.
  AppendLines(m_exportText, m_about->Lines());
  m_exportText += "  \n" + kSeparator;
  AppendLines(m_exportText, m_detail->Lines());
  m_exportText += kSeparator;
}

// Takes only the click on the Export button; everything else must go on to the base class so that
// the other controls keep working.
void HMaintSysInfoDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK && r.senderId == kExportButtonId) {
    Export();
    return;
  }
  HPanelCtrl::OnChildMail(r);
}

bool HMaintSysInfoDlg::ExportTo(const std::string& path) {
  // A short write counts as a failure: the callback returns true only when the number of bytes
  // written equals the size of the text.
  const bool written = WriteFileReplacing(path.c_str(), [this](HFile& file) {
    return file.Write(m_exportText.data(), static_cast<int32_t>(m_exportText.size())) ==
           static_cast<int32_t>(m_exportText.size());
  });
  if (!written) ShowErrorBoxUi(Translate("Error while writing data."));
  return written;
}

void HMaintSysInfoDlg::Export() {
  HFileDialog dialog(HFileManager::kDialogId, 0, 0, false, "TXT", nullptr, nullptr);
  dialog.SetTitle(Translate("Save System Info"));
  // Leaving the dialog without OK ends the export silently, and so does an empty path; an error
  // box appears only for a failed write.
  if (dialog.DoModal() != DIALOG_OK) return;
  const std::string path = dialog.GetFilePathName();
  if (!path.empty()) ExportTo(path);
}

void OpenSystemInfoPanel() {
  // The panel is created as a child of the setup tree dialog, so nothing opens while that dialog
  // does not exist.
  HObject* tree = FindObjectById(SETUP_TREE_DIALOG_ID);
  if (!tree) return;
  ShowSetupPage(new HMaintSysInfoDlg(tree, HMaintSysInfoDlg::kId, HMaintSysInfoDlg::kX, 0), HMaintSysInfoDlg::kId);
}
