#include "zivudid/application/setup/HHelpManualDlg.h"

#include <cstdio>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HUiObjectIds.h"
#include "zivudid/application/HProjectOptionStore.h"
#include "zivudid/application/maintenance/HTxtLogDlg.h"
#include "zivudid/application/periapp/player/HMediaPlayers.h"
#include "zivudid/application/preset/HLocalePresetServer.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/arch/HUICenter.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/commontool/ui/HAbstractFullScreen.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HButton.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HEditBox.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"
#include "zivudid/framework/widgets/HTreeView.h"
#include "zivudid/framework/widgets/HTreeViewMail.h"
#include "zivudid/peripheral/file/HFileFind.h"

namespace {
constexpr int32_t kWidth = 1024, kHeight = 768, kTreeWidth = 250, kViewWidth = 774, kViewHeight = 700;
constexpr int32_t kChineseLanguage = 13;
// The help item (the help tool button's), which sends the UI centre its mail.
constexpr int32_t kHelpManualFunction = 0x9030;
// The panel's Help key's function (the key table's): the same mail, so that
// the key opens the manual too.
constexpr int32_t kHelpKeyFunction = 0x900F;
// What stays usable while the browser is modal.
constexpr int32_t kKeepList[] = {0x900E, 0xB04B, 0x800A, 0x800B, 0xB040, 0xE06C, 0xB010, 0xB025};

// The short manual the program ships in its resource pack: the key table
// first, then the screens. It stands in for the pictured manual, which an
// installation may add beside the program.
constexpr const char* kTextManual = "C:\\Corbanite\\res\\help\\Manual_EN.txt";
constexpr int32_t kTextX = 172, kTextY = 24, kTextWidth = 1024, kTextHeight = 720;

void NoManual() { ShowMessageBoxUi(Translate("Manual is not exist!"), Translate("Warning")); }

std::string PictureManualPath() {
  std::string path = std::string("MANUAL") + (CurrentLanguageIndex() == kChineseLanguage ? "_CH" : "_EN");
  MakeExeRelativePath(path);
  return path;
}

bool PictureManualInstalled() {
  HFileFind find;
  HFindRecord record;
  const bool found = find.FindFirst(PictureManualPath().c_str(), record);
  if (find.IsSearching()) find.Close();
  return found;
}

// The shipped text on a page of its own, scrolled as the text logs are
// (arrows, Page Up and Page Down, Home and End); an empty or missing text
// is told as a missing manual.
void ShowTextManual() {
  HTxtLogDlg page(kTextX, kTextY, kTextWidth, kTextHeight, kTextManual);
  if (page.Text().empty()) {
    NoManual();
    return;
  }
  page.SetTitle(Translate("Help"));
  // The keys scroll the text from the start, without a click into it.
  page.SetInitialFocus(page.TextBox());
  page.DoModal();
}
}  // namespace

HHelpManualTreeDlg::HHelpManualTreeDlg(HObject* screen, int32_t id)
    : HBaseDialog(screen, id, 0, 0, 100, 100, GetDialogFactory(0)) {
  CreateChildMailQueue(32);
  CreateControls();
  LoadManual();
  SetModalMailFilter(kKeepList, static_cast<int32_t>(std::size(kKeepList)), false);
  m_label->Show();
}

HHelpManualTreeDlg::~HHelpManualTreeDlg() {
  if (m_view) {
    m_view->Hide();
    delete m_view;
  }
  // The tree's nodes are the browser's; the view only shows them.
  m_tree->SetRootNode(nullptr);
  delete m_root;
}

void HHelpManualTreeDlg::CreateControls() {
  SetWidth(kWidth);
  SetHeight(kHeight);
  HCtrlAbstractFactory* f = GetDialogFactory(0);
  m_tree = f->CreateTreeView(this, HELP_TREE, 0, 0, kTreeWidth, kHeight);
  m_tree->Show();
  const struct {
    int32_t id, x;
    const char* text;
    HButton** button;
  } buttons[] = {{HELP_EXIT, 740, "Exit", &m_exit},
                 {HELP_PAGE_UP, 490, "PageUp", &m_pageUp},
                 {HELP_PAGE_DOWN, 640, "PageDown", &m_pageDown}};
  for (const auto& b : buttons) {
    *b.button = f->CreateButton(this, b.id, b.x, 705, 80, 40);
    (*b.button)->SetText(Translate(b.text));
    (*b.button)->Show();
  }
  m_label = f->CreateLabel(this, HELP_PAGE_LABEL, 595, 712, 40, 24);
}

void HHelpManualTreeDlg::LoadManual() {
  // Any file or folder of that name opens the manual.
  if (PictureManualInstalled()) m_contents = std::make_unique<HManualInfoList>(PictureManualPath());
  if (!m_contents) {
    NoManual();
    return;
  }
  BuildTree();
  if (!m_contents->GoToFirstPage()) {
    NoManual();
    return;
  }
  ShowCurrentPage();
  m_show = true;
}

void HHelpManualTreeDlg::BuildTree() {
  const std::vector<MANUAL_INFO_>& entries = m_contents->Entries();
  if (entries.empty()) return;
  m_root = new HTreeNodeforManual(nullptr, entries[0].caption.c_str(), 0);
  m_root->SetView(m_tree);
  m_tree->SetRootNode(m_root);
  m_tree->SetLinesVisible(true);
  m_tree->SetShowRoot(true);
  m_tree->SetTopNode(nullptr);
  // Two levels: every later chapter under the first, whatever its depth.
  for (size_t i = 1; i < entries.size(); ++i)
    if (!entries[i].page) m_tree->AddNode(m_root, new HTreeNodeforManual(m_root, entries[i].name.c_str(), i));
  m_root->SetExpanded(true);
  m_tree->SetTopNode(nullptr);
}

void HHelpManualTreeDlg::ShowCurrentPage() {
  m_pageUp->SetEnabled(true);
  m_pageDown->SetEnabled(true);
  const MANUAL_INFO_ current = m_contents->GetCurrent();
  if (current.pageNumber == 1) m_pageUp->SetEnabled(false);
  else if (m_contents->IsAtLast()) m_pageDown->SetEnabled(false);
  char number[16];
  std::snprintf(number, sizeof number, "%d", current.pageNumber);
  m_label->SetText(number);
  HFsObj fs;
  if (fs.IsFileExist(current.name.c_str()) && !fs.IsDirectory(current.name.c_str()))
    SendMail(HPhotoView::kId, MEDIA_MAIL_LOAD, 0, reinterpret_cast<intptr_t>(current.name.c_str()));
}

void HHelpManualTreeDlg::OnPictureLoaded(const HImage* picture) {
  if (!picture) return;
  m_picture = std::make_unique<HImage>(*picture);
  if (!m_view) {
    m_view = new HAbstractFullScreen(GetParent(), HELP_PAGE_VIEW_ID, m_picture.get(), kViewWidth, kViewHeight);
    m_view->MoveTo(kWidth - kViewWidth, 0);
    m_view->Show();
  } else {
    m_view->SetImage(m_picture.get());
  }
  m_view->Invalidate();
}

void HHelpManualTreeDlg::Turn(bool forward) {
  m_contents->StepToPage(forward);
  ShowCurrentPage();
}

void HHelpManualTreeDlg::ShowNode(HTreeNode* node) {
  auto* chapter = dynamic_cast<HTreeNodeforManual*>(node);
  if (!chapter || !m_contents) return;
  if (chapter == m_root && !m_root->IsExpanded()) m_root->SetExpanded(true);
  m_tree->SetTopNode(nullptr);
  const HManualInfoList::Position at = chapter->GetPosition();
  if (at == m_contents->GetLast()) {
    ShowMessageBoxUi(Translate("No corresponding file!"), Translate("Warning"));
    return;
  }
  // That chapter's first page is shown already.
  if (m_contents->Entries()[at + 1].pageNumber == m_contents->GetCurrent().pageNumber) return;
  m_contents->SetCurrent(at);
  Turn(true);
}

void HHelpManualTreeDlg::OnMail(HMessage& r) {
  if (r.mailId == MEDIA_MAIL_SHOW_IMAGE) {
    OnPictureLoaded(reinterpret_cast<const HImage*>(r.data));
    return;
  }
  HBaseDialog::OnMail(r);
}

void HHelpManualTreeDlg::OnChildMail(HChildMessage& r) {
  if (r.mailId == WN_CLICK) {
    if (r.senderId == HELP_EXIT) EndDialog(0);
    else if (r.senderId == HELP_PAGE_UP && m_contents) Turn(false);
    else if (r.senderId == HELP_PAGE_DOWN && m_contents) Turn(true);
    return;
  }
  if (r.senderId == HELP_TREE && (r.mailId == TV_NODE_SELECTED || r.mailId == TV_ACTIVATED)) {
    if (HTreeNode* node = m_tree->GetSelectedNode()) ShowNode(node);
    return;
  }
  if (r.senderId == HELP_TREE && r.mailId == TV_NODE_EXPANDED) {
    if (m_root && m_tree->GetSelectedNode() == m_root && !m_root->IsExpanded()) m_root->SetExpanded(true);
    return;
  }
  HBaseDialog::OnChildMail(r);
}

void HHelpManualTreeDlg::OnKey(HMessage& key) {
  if (key.mailId != INPUT_MAIL_KEY) return;
  const int32_t code = KeyCodeOf(key);
  if (code == KEY_RIGHT && m_contents) {
    if (!m_contents->IsAtLast()) Turn(true);
    return;
  }
  if (code == KEY_LEFT && m_contents) {
    if (!m_contents->IsAtFirstPage()) Turn(false);
    return;
  }
  HBaseDialog::OnKey(key);
}

void OpenHelpManual() {
  if (!PictureManualInstalled()) {
    ShowTextManual();
    return;
  }
  HHelpManualTreeDlg dialog(nullptr, HHelpManualTreeDlg::kId);
  if (dialog.ShouldShow()) dialog.DoModal();
}

void RegisterHelpManualItem() {
  HFuncItemCatalog& catalog = GetFuncItemCatalog();
  const struct {
    int32_t id;
    const char* name;
  } items[] = {{kHelpManualFunction, ""}, {kHelpKeyFunction, "Help"}};
  for (const auto& i : items) {
    if (catalog.Exists(i.id)) continue;
    HFuncItem item;
    item.Set(i.id, 6, 0, UI_CENTER_ID, UI_MAIL_HELP_MANUAL, 0, 0, 0, i.name, 0, "Pess to open help document", 1);
    catalog.AddItem(item);
  }
  SetHelpManualOpener(&OpenHelpManual);
}
