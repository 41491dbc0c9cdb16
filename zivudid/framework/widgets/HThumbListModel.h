#pragma once
// The model behind the thumbnail grids of stored images and cines: one row
// per accepted file of a folder, each with a name-only thumbnail. Pictures
// are made only for the rows a view reports as shown, on the idle loop's
// ticks; once loading is done and the application stays idle, a margin of
// rows around them is loaded too and every other picture is dropped, so
// memory holds only the pictures around the visible window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/commontool/HStringList.h"
#include "zivudid/framework/widgets/HTreeModel.h"

class HImageList;
class HThumbImage;

class HThumbListModel : public HTreeModel {
 public:
  // The icon name of a file: folder and file name in, a name out (none or
  // one beginning with '0' gives no icon).
  using IconFunction = const char* (*)(const char* folder, const char* fileName);

  explicit HThumbListModel(HObject* parent);
  ~HThumbListModel() override;
  const char* GetClassName() const override { return "HThumbListModel"; }

  void OnMail(HMessage& record) override;
  void BeginVisibleRows() override;
  void EndVisibleRows() override {}
  void RowVisible(const HModelIndex& index) override;
  void Clear() override;
  const char* GetSourceName() override { return m_folder.empty() ? nullptr : m_folder.c_str(); }

  void SetFiles(const char* folder, const std::vector<std::string>& files, bool withTooltip,
                const std::vector<std::string>& iconNames);
  void SetFilesWithIcons(const char* folder, const std::vector<std::string>& files, bool withTooltip,
                         IconFunction icon);
  // Lists the folder's files (no folders, no volume labels) in the
  // finder's order.
  void LoadFolder(const char* folder, bool withTooltip, IconFunction icon);
  // One row more at the end, whatever its extension, with the row's name
  // as tooltip and the icon given (none or one beginning with '0': no icon).
  void AppendRow(const char* name, const char* icon);
  void AddExtension(const char* extension);
  bool IsAcceptedFile(const char* name) const;

  void SetSource(HImageList* source) { m_source = source; }
  // The same, the model owning the list: it then lives exactly as long as
  // the model that draws from it.
  void AdoptSource(HImageList* source);
  HImageList* GetSource() const { return m_source; }
  void SetTicksPerLoad(int32_t ticks) { m_ticksPerLoad = ticks; }
  void SetWaitDialogEnabled(bool on) { m_waitDialog = on; }
  void SetPreloadRows(int32_t before, int32_t after) {
    m_preloadBefore = before;
    m_preloadAfter = after;
  }
  void SetIdleCleanup(bool on);
  int32_t GetThumbWidth() const;
  int32_t GetThumbHeight() const;

  void ReleaseAllPictures(int32_t column);
  void ReleasePictures(int32_t firstRow, int32_t lastRow, int32_t column, const HModelIndex& parent, bool notify);
  void SetThumbnail(const HModelIndex& index, const HThumbImage* thumbnail);
  void LoadThumbnail(const HModelIndex& index, bool notify);

  const std::vector<HModelIndex>& ShownRows() const { return m_shown; }
  const std::vector<HModelIndex>& PendingRows() const { return m_pending; }
  bool IsIdleSubscribed() const { return m_idleSubscribed; }

 private:
  void AddRows(const char* folder, const std::vector<std::string>& files, bool withTooltip,
               const auto& iconOf);
  void MakeRow(const char* name, bool withTooltip, const char* icon);
  void OnTick();
  void OnIdle();
  void Preload();
  // The shown rows with the smallest and the greatest row number (the
  // first on a tie); invalid indexes when nothing is shown.
  void ShownBounds(HModelIndex& first, HModelIndex& last) const;

  std::string m_folder;
  HImageList* m_source = nullptr;
  std::unique_ptr<HImageList> m_ownedSource;
  std::vector<HModelIndex> m_shown;
  std::vector<HModelIndex> m_pending;
  bool m_preloaded = false;
  int32_t m_tickCount = 0;
  int32_t m_ticksPerLoad = 1;
  int32_t m_idleCount = 0;
  int32_t m_idlePasses = 5;
  bool m_idleSubscribed = false;
  int32_t m_preloadBefore = 0;
  int32_t m_preloadAfter = 0;
  HStringList m_extensions;
  bool m_firstBatch = true;
  bool m_waitDialog = false;
};
