#include "zivudid/framework/commontool/ui/HThumbCtrl.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/commontool/HStringUtil.h"
#include "zivudid/framework/simulator/HLayoutInfoFile.h"
#include "zivudid/framework/widgets/HItemSelectionModel.h"
#include "zivudid/framework/widgets/HNewListView.h"
#include "zivudid/framework/widgets/HThumbListModel.h"

namespace {

HMultiFrameFileCheckerBase* g_checker = nullptr;

constexpr int32_t kPathBufferSize = 256;

const char* ClipMarkerOf(const char* folder, const char* fileName) {
  return g_checker && g_checker->IsMultiFrame(folder, fileName) ? HThumbCtrl::kClipMarker : "";
}

// Every DICOM file is stored under the still's type (its extension cannot
// tell a clip): the checker opens it and looks for its frame count.
constexpr int32_t kDicomFileType = 16;

const char* ClipMarkerOfType(const char* folder, const std::string& name, int32_t fileType) {
  if (fileType == kDicomFileType) return ClipMarkerOf(folder, name.c_str());
  return IsMovieFileType(fileType) ? HThumbCtrl::kClipMarker : "";
}

}  // namespace

bool HFileTypeMultiFrameChecker::IsMultiFrame(const char* folder, const char* fileName) {
  return fileName && IsMovieFileType(FileTypeOfPath(fileName));
}

void HThumbCtrl::SetMultiFrameChecker(HMultiFrameFileCheckerBase* checker) { g_checker = checker; }
HMultiFrameFileCheckerBase* HThumbCtrl::GetMultiFrameChecker() { return g_checker; }

HThumbCtrl::HThumbCtrl(HNewListView* view)
    : m_view(view), m_model(new HThumbListModel(view->GetParent())), m_images(new HDBImageList(false)) {
  m_view->SetBorder(3, 1);
  m_model->AdoptSource(m_images);
  // The one column exists before the view shows it: a column the model
  // only made on its first fill would count as inserted before the shown
  // one and move the view off it.
  m_model->SetColumnCount(1);
  // Every queued thumbnail is made at the next idle tick, not one a tick:
  // a screen of thumbnails appears at once.
  m_model->SetTicksPerLoad(0);
  m_view->SetViewMode(HNewListView::GridMode);
  m_view->SetWrap(true);
  m_view->SetStyle(1);
  // The selection lives and dies with the view that reads it, whichever of
  // view and model the screen deletes first.
  auto* selection = new HItemSelectionModel(view, m_model);
  m_view->SetModel(m_model);
  m_view->SetSelectionModel(selection);
  m_view->SetRootIndex(HModelIndex());
  m_view->SetModelColumn(0);
  m_model->AddExtension("");
}

// The thumbnail list belongs to the model, which the screen deletes with
// the view in whichever order it deletes this object: neither can then be
// left drawing from a list already gone.
HThumbCtrl::~HThumbCtrl() = default;

void HThumbCtrl::Layout(int32_t rows, int32_t columns, int16_t hMargin, int16_t vMargin) {
  if (rows <= 0 || columns <= 0) return;
  HObject* port = m_view->GetParent();
  auto* area = dynamic_cast<HGraphObject*>(port ? port->GetParent() : nullptr);
  if (!area) return;
  int32_t width = area->GetWidth();
  if (m_scrollBarReserve) width -= HLayoutInfoFile::Instance().GetValue("MUF_VSCROLLBAR_WIDTH");
  const int32_t cellWidth = width / columns, cellHeight = area->GetHeight() / rows;
  m_view->SetColumnWidth(static_cast<int16_t>(cellWidth));
  m_view->SetRowHeight(static_cast<int16_t>(cellHeight));
  m_view->SetCellMargins(hMargin, vMargin);
  const auto thumbWidth = static_cast<uint16_t>(cellWidth - 2 * hMargin);
  const auto thumbHeight = static_cast<uint16_t>(cellHeight - 2 * vMargin);
  if (thumbWidth != m_images->GetThumbWidth() || thumbHeight != m_images->GetThumbHeight()) {
    m_model->ReleaseAllPictures(m_view->GetModelColumn());
    m_view->Relayout();
  }
  const int32_t ahead = std::min(rows, columns);
  m_model->SetPreloadRows(ahead, ahead);
  m_images->SetThumbWidth(thumbWidth);
  m_images->SetThumbHeight(thumbHeight);
}

void HThumbCtrl::SetSelectionMode(int32_t mode) { m_view->SetSelectionMode(mode); }
int32_t HThumbCtrl::GetSelectionMode() const { return m_view->GetSelectionMode(); }
void HThumbCtrl::SetShowWaitBox(bool on) { m_model->SetWaitDialogEnabled(on); }
void HThumbCtrl::AddExtension(const char* extension) { m_model->AddExtension(extension); }

// ------------------------------------------------------------------ filling

void HThumbCtrl::KeepFolder(const char* folder) {
  m_hasFolder = folder != nullptr;
  m_folder = folder ? folder : "";
}

void HThumbCtrl::SetFolder(const char* folder) {
  KeepFolder(folder);
  m_model->LoadFolder(folder, true, &ClipMarkerOf);
}

void HThumbCtrl::LoadFileList(const char* folder, const std::vector<std::string>& names) {
  m_model->SetFilesWithIcons(folder, names, true, &ClipMarkerOf);
  m_view->RefreshAll();
  KeepFolder(folder);
}

void HThumbCtrl::LoadFileListWithTypes(const char* folder, const std::vector<std::string>& names,
                                       const std::vector<int32_t>& fileTypes) {
  std::vector<std::string> markers;
  for (size_t i = 0; i < names.size(); ++i)
    markers.emplace_back(ClipMarkerOfType(folder, names[i], i < fileTypes.size() ? fileTypes[i] : -1));
  m_model->SetFiles(folder, names, true, markers);
  m_view->RefreshAll();
  KeepFolder(folder);
}

void HThumbCtrl::AppendFile(const char* name) {
  if (!name) return;
  m_model->AppendRow(name, ClipMarkerOf(m_folder.c_str(), name));
  m_view->EnsureRowVisible(GetRowCount() - 1);
}

void HThumbCtrl::AppendFileOfType(const char* name, int32_t fileType) {
  if (!name) return;
  m_model->AppendRow(name, ClipMarkerOfType(m_folder.c_str(), name, fileType));
  m_view->EnsureRowVisible(GetRowCount() - 1);
}

// ------------------------------------------------------------------ queries

int32_t HThumbCtrl::GetRowCount() const { return m_model->RowCount(HModelIndex()); }

int32_t HThumbCtrl::GetCurrentRow() const {
  const int32_t row = m_view->GetCurrentRow();
  return row >= 0 && row < GetRowCount() ? row : -1;
}

bool HThumbCtrl::HasSelection() const { return GetSelectedCount() > 0; }
int32_t HThumbCtrl::GetSelectedCount() const { return static_cast<int32_t>(m_view->SelectedIndexes().size()); }
void HThumbCtrl::GetSelectedIndexes(std::vector<HModelIndex>& out) const { out = m_view->SelectedIndexes(); }
int32_t HThumbCtrl::GetVisibleCount() const { return m_view->PageCapacity(true); }

std::string HThumbCtrl::NameOfRow(int32_t row) const {
  if (row < 0 || row >= GetRowCount()) return {};
  HVariant value;
  m_model->Data(m_model->Index(row, 0, HModelIndex()), value, ROLE_THUMBNAIL);
  const HThumbImage* thumb = value.Thumbnail();
  return thumb && thumb->Name() ? thumb->Name() : "";
}

bool HThumbCtrl::FindRow(const char* name, int32_t& row) const {
  if (!name) return false;
  const int32_t rows = GetRowCount();
  for (int32_t r = 0; r < rows; ++r) {
    if (EqualsNoCase(NameOfRow(r).c_str(), name) == 0) {
      row = r;
      return true;
    }
  }
  return false;
}

bool HThumbCtrl::GetName(int32_t row, char* buffer, int32_t size) const {
  const std::string name = NameOfRow(row);
  if (name.empty() || !buffer || size <= 0) return false;
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, name.data(), n);
  buffer[n] = '\0';
  return true;
}

bool HThumbCtrl::GetPath(int32_t row, std::string& out) const {
  const std::string name = NameOfRow(row);
  if (name.empty()) return false;
  out = m_folder + "\\" + name;
  return true;
}

void HThumbCtrl::GetSelectedPaths(HStringList& out) const {
  for (const HModelIndex& index : m_view->SelectedIndexes()) {
    char path[kPathBufferSize];
    if (JoinPath(m_folder.c_str(), NameOfRow(index.Row()).c_str(), path, sizeof path)) out.Add(path);
  }
}

// ------------------------------------------------------------------ changes

void HThumbCtrl::SelectByName(const char* name) {
  int32_t row = -1;
  if (!FindRow(name, row)) return;
  m_view->SelectRow(row, true, false);
  m_view->EnsureRowVisible(row);
}

void HThumbCtrl::SelectRowByName(const char* name, bool select) {
  int32_t row = -1;
  if (FindRow(name, row)) m_view->SelectRow(row, select, false);
}

void HThumbCtrl::SelectRows(const std::vector<int32_t>& rows, bool select) {
  for (int32_t row : rows) m_view->SelectRow(row, select, false);
}

void HThumbCtrl::SetCurrentRow(int32_t row) { m_view->EnsureRowVisible(row); }

void HThumbCtrl::RemoveByName(const char* name) {
  int32_t row = -1;
  if (FindRow(name, row)) m_model->RemoveRows(row, 1, HModelIndex());
}

void HThumbCtrl::RemoveRows(std::vector<int32_t> rows) {
  // From the bottom up whatever order the caller gave, so that no removal
  // moves a row still to be removed; each row goes once.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it >= 0 && *it < GetRowCount()) m_model->RemoveRows(*it, 1, HModelIndex());
}

void HThumbCtrl::RemoveSelected() {
  std::vector<int32_t> rows;
  for (const HModelIndex& index : m_view->SelectedIndexes()) rows.push_back(index.Row());
  RemoveRows(std::move(rows));
}

void HThumbCtrl::ScrollDown() { m_view->ScrollVerticallyBy(m_view->GetVLineStep(), true); }

void HThumbCtrl::ScrollUp() {
  if (m_view->GetVOffset() > 0) m_view->ScrollVerticallyBy(-m_view->GetVLineStep(), true);
}
