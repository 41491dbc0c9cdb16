#include "zivudid/framework/commontool/ui/HFileListPanel.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HIconLib.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HCheckBox.h"
#include "zivudid/framework/widgets/HComboBox.h"
#include "zivudid/framework/widgets/HCtrlFactory.h"
#include "zivudid/framework/widgets/HListItem.h"
#include "zivudid/framework/widgets/HListView.h"
#include "zivudid/framework/widgets/HScrollView.h"
#include "zivudid/framework/widgets/HWidget.h"

namespace {

constexpr int32_t kPanelChildMails = 32;
constexpr int32_t kPanelCellExtra = 35;
constexpr int32_t kPanelChildRowHeight = 20;
constexpr int32_t kPanelListTop = 45;
constexpr int32_t kPanelListWidth = 298;
constexpr const char* kPanelFolderIcon = "IconWaitingDlg";
constexpr const char* kPanelFileIcon = "IconErrorDlg";
constexpr const char* kPanelAnyFile = "*.*";
constexpr const char* kPanelFileTypes[] = {"bmp", "jpg", "sfr", "doc"};
constexpr const char* kPanelThumbnailFilters[] = {"bmp", "jpg", "avi", "dcm", "dcm_multiframe", "mfr", "sfr"};

// A picture that owns its pixel bytes: the list entries delete the
// pictures they were given.
class HOwnedDIB : public HDIB {
 public:
  HOwnedDIB(int32_t width, int32_t height) : m_pixels(static_cast<size_t>(width) * height * 3) {
    SetWidth(width);
    SetHeight(height);
    SetBitCount(24);
    SetBits(m_pixels.data());
  }

 private:
  std::vector<uint8_t> m_pixels;
};

// The width of one child: a third of what the margins leave, in 16 bits.
int16_t PanelChildWidth(int32_t panelWidth) { return static_cast<int16_t>((panelWidth - 30) / 3); }

// The name's extension equals the filter, with case; names without a dot
// never match.
bool PanelMatchesFilter(const std::string& name, const std::string& filter) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && name.compare(dot + 1, std::string::npos, filter) == 0;
}

void PanelAddOnce(std::vector<std::string>& list, const char* name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.emplace_back(name);
}

}  // namespace

HFileListPanel::HFileListPanel(HObject* parent, int32_t id, int32_t x, int32_t y, const char* folder, int32_t width,
                               int32_t height, HCtrlAbstractFactory* factory, const char* filter)
    : HWidget(parent, id, x, y, width, height),
      m_folder(folder ? folder : ""),
      m_filter(filter ? filter : ""),
      m_factory(factory ? factory : HCtrlAbstractFactory::GetFactory(0)) {
  CreateChildMailQueue(kPanelChildMails);
  CreateChildren();
  ScanFolder();
  FillList();
  if (ThumbnailsApply()) BuildThumbnails();
  RefreshListView();
}

HFileListPanel::~HFileListPanel() {
  // The entries give their thumbnails back to the list that lent them, so
  // they go before it.
  if (m_list) {
    m_list->DeleteAllItems();
    m_list->SetImageSource(nullptr);
  }
  m_thumbs.reset();
}

bool HFileListPanel::IsThumbnailFilter(const std::string& filter) {
  return std::any_of(std::begin(kPanelThumbnailFilters), std::end(kPanelThumbnailFilters),
                     [&](const char* f) { return filter == f; });
}

bool HFileListPanel::ThumbnailsApply() const {
  return m_list && m_list->GetViewMode() == kThumbnailMode && IsThumbnailFilter(m_filter);
}

HDIB* HFileListPanel::LoadIconDib(const char* name) {
  if (!name || !*name) return nullptr;
  const HImage* icon = HIconLib::Instance().GetIcon(name, true);
  if (!icon || !icon->GetPixels()) return nullptr;
  auto* picture = new HOwnedDIB(icon->GetWidth(), icon->GetHeight());
  icon->CopyToDIB(*picture);
  return picture;
}

HWidget* HFileListPanel::ListFrame() const {
  if (!m_list) return nullptr;
  HObject* port = m_list->GetParent();
  if (auto* frame = dynamic_cast<HScrollView*>(port ? port->GetParent() : nullptr)) return frame;
  return m_list;
}

// ------------------------------------------------------------ construction

void HFileListPanel::CreateChildren() {
  const int16_t a = PanelChildWidth(GetWidth());
  m_styleBox = m_factory->CreateComboBox(this, kStyleBoxId, 5, 5, a, kPanelChildRowHeight);
  m_styleBox->SetDropDownHeight(40);
  m_typeBox = m_factory->CreateComboBox(this, kTypeBoxId, a + 15, 5, a, kPanelChildRowHeight);
  m_typeBox->SetDropDownHeight(80);
  FillBoxes();
  m_checkBox = m_factory->CreateCheckBox(this, kCheckBoxId, 2 * a + 25, 5, a, kPanelChildRowHeight);
  m_checkBox->SetCheck(m_showFolders);
  m_checkBox->SetText(Translate("Show Direction"));
  m_list = m_factory->CreateListView(this, kListViewId, 0, kPanelListTop, kPanelListWidth, GetHeight() - kPanelListTop);
  if (m_list->GetViewMode() != kThumbnailMode) {
    m_list->SetViewMode(kThumbnailMode);
    m_styleBox->SetCurSel(1);
  }
  m_list->SetThumbWidth(static_cast<int16_t>(m_thumbWidth + kPanelCellExtra));
  m_list->SetThumbHeight(static_cast<int16_t>(m_thumbHeight + kPanelCellExtra));
  m_list->SetShowCaptions(true);
}

void HFileListPanel::FillBoxes() {
  m_styleBox->DeleteAllItems();
  m_styleBox->InsertItem(Translate("Detail"), 0, 0, nullptr, 0);
  m_styleBox->InsertItem(Translate("Thumbnails"), 1, 0, nullptr, 0);
  m_styleBox->SetCurSel(0);
  m_styleBox->SetEditable(false);
  m_typeBox->DeleteAllItems();
  for (const char* type : kPanelFileTypes) m_typeBox->InsertItem(type, -1, 0, nullptr, 0);
  if (m_filter == kPanelAnyFile) {
    m_filter = m_typeBox->GetItemText(0);
    m_typeBox->SetCurSel(0);
    return;
  }
  for (int16_t i = 0; i < m_typeBox->GetCount(); ++i) {
    if (m_filter == m_typeBox->GetItemText(i)) {
      m_typeBox->SetCurSel(i);
      return;
    }
  }
  m_typeBox->InsertItem(m_filter.c_str(), 0, 0, nullptr, 0);
  m_typeBox->SetCurSel(0);
}

// ---------------------------------------------------------------- content

bool HFileListPanel::ScanFolder() {
  m_folderNames.clear();
  m_fileNames.clear();
  bool found = false;
  ForEachFoundEntry((m_folder + "\\*.*").c_str(), [&](const HFindRecord& r) {
    found = true;
    if (IsDotEntry(r.name)) return;
    PanelAddOnce(r.attribute & FILE_ATTR_DIRECTORY ? m_folderNames : m_fileNames, r.name);
  });
  return found;
}

void HFileListPanel::FillList() {
  m_list->DeleteAllItems();
  if (m_showFolders) {
    for (const std::string& name : m_folderNames) {
      auto* row = new HListItem(name.c_str());
      row->SetImage(LoadIconDib(kPanelFolderIcon));
      m_list->InsertItem(row, -1);
    }
  }
  m_listedFiles.clear();
  for (const std::string& name : m_fileNames) {
    if (!PanelMatchesFilter(name, m_filter)) continue;
    auto* row = new HListItem(name.c_str());
    row->SetImage(LoadIconDib(kPanelFileIcon));
    m_list->InsertItem(row, -1);
    m_listedFiles.push_back(name);
  }
}

void HFileListPanel::BuildThumbnails() {
  m_list->DeleteAllItems();
  if (m_listedFiles.empty()) return;
  m_list->SetImageSource(nullptr);
  m_thumbs = std::make_unique<HDBImageList>(false);
  m_thumbs->SetThumbHeight(static_cast<uint16_t>(m_thumbHeight));
  m_thumbs->SetThumbWidth(static_cast<uint16_t>(m_thumbWidth));
  m_thumbs->SetFolder(m_folder.c_str());
  m_list->SetRowHeight(m_list->GetThumbHeight());
  for (const std::string& name : m_listedFiles) m_list->InsertItem(new HListItem(name.c_str()), -1);
  m_list->SetImageSource(m_thumbs.get());
  RefreshListView();
  m_list->SetCurSel(0, true);
  m_list->SetItemSelected(0, true);
  if (HWidget* frame = ListFrame()) frame->Show();
}

void HFileListPanel::RefreshListView() {
  if (m_list) m_list->Refresh(-1);
}

void HFileListPanel::RefreshContent() {
  FillList();
  if (ThumbnailsApply()) BuildThumbnails();
  RefreshListView();
}

// ---------------------------------------------------------------- settings

void HFileListPanel::SetShowFolders(bool show) {
  if (show == m_showFolders) return;
  m_showFolders = show;
  RefreshContent();
}

void HFileListPanel::SetFilter(const char* filter) {
  const std::string value = filter ? filter : "";
  if (value == m_filter) return;
  m_filter = value;
  RefreshContent();
}

void HFileListPanel::ChangeThumbSize(int16_t& field, int16_t value, void (HListView::*setCell)(int16_t)) {
  if (value == field) return;
  field = value;
  if (!m_list) return;
  // The cell takes the value itself, without the room construction adds.
  (m_list->*setCell)(value);
  if (ThumbnailsApply()) BuildThumbnails();
  RefreshListView();
}

void HFileListPanel::SetThumbWidth(int16_t width) { ChangeThumbSize(m_thumbWidth, width, &HListView::SetThumbWidth); }

void HFileListPanel::SetThumbHeight(int16_t height) {
  ChangeThumbSize(m_thumbHeight, height, &HListView::SetThumbHeight);
}

void HFileListPanel::SetViewMode(int32_t mode) {
  if (!m_list || m_list->GetViewMode() == mode) return;
  m_list->SetViewMode(mode);
  if (mode == kDetailMode) m_styleBox->SetCurSel(0);
  if (mode == kThumbnailMode) m_styleBox->SetCurSel(1);
}

void HFileListPanel::OnChildMail(HChildMessage& record) {
  if (record.mailId == WN_CHECK_TOGGLED && record.senderId == kCheckBoxId) {
    SetShowFolders(record.param != 0);
  } else if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId == kStyleBoxId) {
    if (m_styleBox->GetCurSel() == 0) {
      m_list->SetViewMode(kDetailMode);
    } else if (m_styleBox->GetCurSel() == 1) {
      m_list->SetViewMode(kThumbnailMode);
      BuildThumbnails();
    }
    RefreshContent();
  } else if (record.mailId == COMBO_MAIL_CHOSEN && record.senderId == kTypeBoxId) {
    SetFilter(m_typeBox->GetItemText(m_typeBox->GetCurSel()));
  } else {
    HWidget::OnChildMail(record);
  }
}

// ---------------------------------------------------------------- geometry

void HFileListPanel::SetWidth(int32_t w) {
  if (w == GetWidth()) return;
  HWidget::SetWidth(w);
  HWidget* frame = ListFrame();
  if (!m_styleBox || !m_typeBox || !m_checkBox || !frame) return;
  const int16_t a = PanelChildWidth(w);
  m_styleBox->SetWidth(a);
  m_typeBox->MoveTo(a + 15, 5);
  m_typeBox->SetWidth(a);
  m_checkBox->MoveTo(2 * a + 25, 5);
  m_checkBox->SetWidth(a);
  frame->SetWidth(a);
}

void HFileListPanel::SetHeight(int32_t h) {
  if (h == GetHeight()) return;
  HWidget::SetHeight(h);
  if (HWidget* frame = ListFrame()) frame->SetHeight(h - kPanelListTop);
}
