/*
 * Fills a tree model with one row per accepted file name and supplies the pictures later, driven
 * by two loop mails. A view calls BeginVisibleRows and then RowVisible for its rows, which fills
 * m_shown and, for rows without a picture, m_pending. Tick mails drain m_pending through
 * LoadThumbnail, which asks the source for an image by name. Once m_pending is empty, enough
 * long-idle mails widen m_shown by the preload margins, drop the pictures outside it and end the
 * idle subscription until the next BeginVisibleRows. Both lists hold indexes into the current
 * rows, so replacing the rows must empty them.
 */
#include "zivudid/framework/widgets/HThumbListModel.h"

#include <algorithm>
#include <cstring>

#include "zivudid/framework/arch/HMsgManager.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/tasks/HFileTool.h"
#include "zivudid/framework/commontool/HTranslate.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HWaitingDlg.h"

namespace {

constexpr const char* kDefaultExtensions[] = {"MFR", "DCM", "SFR", "AVI", "BMP", "JPG"};
constexpr uint8_t kSkippedAttributes = 0x10 | 0x08;  // folders and volume labels

void AddOnce(std::vector<HModelIndex>& list, const HModelIndex& index) {
  if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(index);
}

// Removing one entry is enough because AddOnce keeps the lists free of duplicates; an index that
// is not listed changes nothing.
void RemoveFirst(std::vector<HModelIndex>& list, const HModelIndex& index) {
  auto it = std::find(list.begin(), list.end(), index);
  if (it != list.end()) list.erase(it);
}

// The waiting box around a batch of loads, when the owner asked for it and
// the batch is the first since the pending list ran empty.
class BatchWait {
 public:
  BatchWait(bool show) {
    if (show) m_box.Open(Translate("Generating thumbnails"), Translate("Please wait..."));
  }

 private:
  HWaitingDlgHolder m_box;
};

}  // namespace

HThumbListModel::HThumbListModel(HObject* parent) : HTreeModel(parent) {
  SubscribeMail(LOOP_MAIL_IDLE_TICKS, ANY_SENDER);
  SetIdleCleanup(true);
  for (const char* e : kDefaultExtensions) m_extensions.Add(e);
}

HThumbListModel::~HThumbListModel() = default;

// Pass a list this model does not own yet: reset() destroys the one owned before, even if it is
// the same pointer.
void HThumbListModel::AdoptSource(HImageList* source) {
  m_ownedSource.reset(source);
  m_source = source;
}

void HThumbListModel::SetIdleCleanup(bool on) {
  // Keeps subscribing and unsubscribing paired, so repeated calls, such as one per
  // BeginVisibleRows, add no second subscription.
  if (on == m_idleSubscribed) return;
  if (on) {
    SubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  } else {
    UnsubscribeMail(LOOP_MAIL_LONG_IDLE, ANY_SENDER);
  }
  m_idleSubscribed = on;
}

void HThumbListModel::AddExtension(const char* extension) {
  if (extension && !m_extensions.Contains(extension)) m_extensions.Add(extension);
}

bool HThumbListModel::IsAcceptedFile(const char* name) const {
  if (!name || !*name) return false;
  const char* dot = std::strrchr(name, '.');
  // Only the part after the last dot counts: "a.b.JPG" is looked up as "JPG". A name without a dot
  // is looked up as an empty extension, so it passes only if that was added.
  return m_extensions.Contains(dot ? dot + 1 : "");
}

int32_t HThumbListModel::GetThumbWidth() const { return m_source ? m_source->GetThumbWidth() : 0; }
int32_t HThumbListModel::GetThumbHeight() const { return m_source ? m_source->GetThumbHeight() : 0; }

// ------------------------------------------------------------------ rows

void HThumbListModel::Clear() {
  // A stale index left in either list would be used by the next tick or idle pass against rows
  // that are gone.
  m_shown.clear();
  m_pending.clear();
  HTreeModel::Clear();
}

void HThumbListModel::AddRows(const char* folder, const std::vector<std::string>& files, bool withTooltip,
                              const auto& iconOf) {
  m_folder = folder ? folder : "";
  // Rows store bare file names and LoadThumbnail passes just the name, so the source must learn
  // the folder here. SetSource and AdoptSource do not pass it on to a source set later.
  if (m_source) m_source->SetFolder(m_folder.c_str());
  Clear();
  HeaderItem()->SetData(0, ROLE_DISPLAY, HVariant(m_folder.c_str()));
  int32_t count = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const char* name = files[i].c_str();
    if (!IsAcceptedFile(name)) continue;
    // iconOf gets the position in files, not the row number, so an icon list must run parallel to
    // files, rejected names included.
    MakeRow(name, withTooltip, iconOf(i, name));
    ++count;
  }
  // One notice covers the whole batch, after all rows exist: 12 names with 9 accepted publish
  // first row 0 and count 9.
  if (count > 0) PublishRowsInserted(0, count, HModelIndex());
}

void HThumbListModel::MakeRow(const char* name, bool withTooltip, const char* icon) {
  auto* item = new HTreeWidgetItem(this, RootItem());
  HVariant thumb;
  thumb.SetThumbnailName(name);
  item->SetData(0, ROLE_THUMBNAIL, thumb);
  if (withTooltip) item->SetData(0, ROLE_TOOLTIP, HVariant(name));
  // A name beginning with '0' stands for "no icon"; an empty one is kept.
  if (icon && icon[0] != '0') item->SetData(0, ROLE_ICON, HVariant(icon));
}

void HThumbListModel::AppendRow(const char* name, const char* icon) {
  if (!name) return;
  MakeRow(name, true, icon);
  // The row already exists, so its number is the new count less one: with 9 rows before, this
  // publishes row 9, count 1.
  PublishRowsInserted(RowCount(HModelIndex()) - 1, 1, HModelIndex());
}

void HThumbListModel::SetFiles(const char* folder, const std::vector<std::string>& files, bool withTooltip,
                               const std::vector<std::string>& iconNames) {
  AddRows(folder, files, withTooltip,
          [&](size_t i, const char*) { return i < iconNames.size() ? iconNames[i].c_str() : nullptr; });
}

void HThumbListModel::SetFilesWithIcons(const char* folder, const std::vector<std::string>& files,
                                        bool withTooltip, IconFunction icon) {
  // The folder may be the pointer from GetSourceName, which points into the m_folder that AddRows
  // overwrites; the copy stays valid for every icon call.
  const std::string copy = folder ? folder : "";
  AddRows(folder, files, withTooltip,
          [&](size_t, const char* name) { return icon ? icon(copy.c_str(), name) : nullptr; });
}

void HThumbListModel::LoadFolder(const char* folder, bool withTooltip, IconFunction icon) {
  // No folder leaves the present rows alone, whereas a folder without accepted files ends up as an
  // empty model.
  if (!folder || !*folder) return;
  std::vector<std::string> names;
  ForEachFoundEntry((std::string(folder) + "\\*.*").c_str(), [&](const HFindRecord& record) {
    // Either bit excludes the entry: 0x30 & 0x18 gives 0x10 and is skipped, 0x20 & 0x18 gives 0
    // and is kept.
    if (!(record.attribute & kSkippedAttributes)) names.emplace_back(record.name);
  });
  SetFilesWithIcons(folder, names, withTooltip, icon);
}

// ------------------------------------------------------------- pictures

void HThumbListModel::ReleasePictures(int32_t firstRow, int32_t lastRow, int32_t column, const HModelIndex& parent,
                                      bool notify) {
  // Clamping both ends lets callers pass RowCount - 1 on an empty model: lastRow is then -1 and
  // the loop does not run.
  for (int32_t row = std::max(firstRow, 0); row <= lastRow && row < RowCount(parent); ++row) {
    const HModelIndex index = Index(row, column, parent);
    HVariant value;
    Data(index, value, ROLE_THUMBNAIL);
    const HThumbImage* thumb = value.Thumbnail();
    if (!thumb || !thumb->Picture()) continue;
    // The name is kept so that the row can be loaded again when it is next reported as shown.
    HVariant bare;
    bare.SetThumbnailName(thumb->Name());
    SetData(index, bare, ROLE_THUMBNAIL, notify);
  }
}

void HThumbListModel::ReleaseAllPictures(int32_t column) {
  ReleasePictures(0, RowCount(HModelIndex()) - 1, column, HModelIndex(), true);
  m_shown.clear();
  m_pending.clear();
}

void HThumbListModel::SetThumbnail(const HModelIndex& index, const HThumbImage* thumbnail) {
  if (!thumbnail) return;
  HVariant value;
  value.SetThumbnail(new HThumbImage(*thumbnail));
  SetData(index, value, ROLE_THUMBNAIL, true);
}

void HThumbListModel::LoadThumbnail(const HModelIndex& row, bool notify) {
  // A copy: the caller may hand an entry of the pending list itself.
  const HModelIndex index = row;
  // The row leaves the pending list whatever happens: a row without a name
  // or whose file gives no thumbnail would otherwise be tried for ever.
  RemoveFirst(m_pending, index);
  HVariant value;
  Data(index, value, ROLE_THUMBNAIL);
  const HThumbImage* thumb = value.Thumbnail();
  if (!thumb || !thumb->Name() || !*thumb->Name() || !m_source) return;
  HDIB* dib = m_source->GetImage(thumb->Name());
  if (dib) {
    value.SetThumbnailPicture(new HImage(*dib));
    SetData(index, value, ROLE_THUMBNAIL, notify);
  }
  // Runs after the HImage has been built from the dib, and also with a null dib when the source
  // gave none.
  m_source->ReleaseImage(dib);
}

// ---------------------------------------------------------- view reports

void HThumbListModel::BeginVisibleRows() {
  m_shown.clear();
  m_pending.clear();
  m_preloaded = false;
  SetIdleCleanup(true);
}

void HThumbListModel::RowVisible(const HModelIndex& index) {
  HVariant value;
  Data(index, value, ROLE_THUMBNAIL);
  const HThumbImage* thumb = value.Thumbnail();
  if (!thumb) return;
  AddOnce(m_shown, index);
  if (!thumb->Picture()) AddOnce(m_pending, index);
}

void HThumbListModel::ShownBounds(HModelIndex& first, HModelIndex& last) const {
  first = last = HModelIndex();
  for (const HModelIndex& i : m_shown) {
    if (!first.IsValid() || i.Row() < first.Row()) first = i;
    if (!last.IsValid() || i.Row() > last.Row()) last = i;
  }
}

// ------------------------------------------------------------------ mails

void HThumbListModel::OnMail(HMessage& record) {
  if (record.mailId == LOOP_MAIL_IDLE_TICKS) {
    OnTick();
  } else if (record.mailId == LOOP_MAIL_LONG_IDLE && m_idleSubscribed) {
    OnIdle();
  } else {
    HTreeModel::OnMail(record);
  }
}

void HThumbListModel::OnTick() {
  ++m_tickCount;
  if (m_pending.empty()) {
    m_firstBatch = true;
    return;
  }
  // Without a source nothing can load: the rows wait for one.
  if (!m_source) return;
  if (m_ticksPerLoad <= 0) {
    // A named object lives to the end of the block, so it spans all the loads; a temporary would
    // be gone before the first.
    BatchWait wait(m_firstBatch && m_waitDialog);
    // Every row is tried once; each leaves the list when tried.
    const std::vector<HModelIndex> batch = m_pending;
    // Walks the copy because LoadThumbnail erases from m_pending, which would invalidate iterators
    // into it.
    for (const HModelIndex& index : batch) LoadThumbnail(index, true);
  } else if (m_tickCount > m_ticksPerLoad) {
    BatchWait wait(m_firstBatch && m_waitDialog);
    LoadThumbnail(m_pending.front(), true);
    m_tickCount = 0;
  }
}

// Takes the bounds before RowVisible extends m_shown. With rows 10 to 19 shown, margins 4 and 6
// and 40 rows, it reports 9 down to 6, then 20 to 25; the model's ends cut the margins short.
void HThumbListModel::Preload() {
  HModelIndex first, last;
  ShownBounds(first, last);
  if (!first.IsValid()) return;
  const HModelIndex parent = Parent(first);
  for (int32_t row = first.Row() - 1, n = 0; row >= 0 && n < m_preloadBefore; --row, ++n)
    RowVisible(Index(row, first.Column(), parent));
  const HModelIndex lastParent = Parent(last);
  const int32_t rows = RowCount(lastParent);
  for (int32_t row = last.Row() + 1, n = 0; row < rows && n < m_preloadAfter; ++row, ++n)
    RowVisible(Index(row, last.Column(), lastParent));
}

void HThumbListModel::OnIdle() {
  ++m_idleCount;
  // With m_idlePasses at 5 the first four mails only count; zero or less turns the pass off.
  if (m_idlePasses <= 0 || m_idleCount < m_idlePasses) return;
  if (!m_pending.empty()) {
    m_idleCount = 0;  // loading comes first
    return;
  }
  if (!m_preloaded) {
    // Keeps the wait box away while the margin rows load in the background; OnTick sets the flag
    // again once m_pending is empty.
    m_firstBatch = false;
    Preload();
    m_preloaded = true;
  }
  HModelIndex first, last;
  // Read again after Preload, so the margin rows count as shown and keep their pictures. If the
  // bounds are now 6 and 25 of 40 rows, rows 0 to 5 and 26 to 39 are released.
  ShownBounds(first, last);
  if (first.IsValid() && last.IsValid()) {
    const HModelIndex parent = Parent(first);
    if (first.Row() > 0) ReleasePictures(0, first.Row() - 1, first.Column(), parent, false);
    const int32_t rows = RowCount(HModelIndex());
    if (last.Row() + 1 < rows) ReleasePictures(last.Row() + 1, rows - 1, first.Column(), parent, false);
  }
  SetIdleCleanup(false);
}
