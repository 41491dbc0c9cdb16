#pragma once
// The thumbnail grid of the image review, exam image and patient browser
// screens: sets up an item view with a thumbnail model over one folder, a
// selection model and the thumbnail list the model draws from, and gives the
// screens operations by row and by file name. Clips are marked "mfr" so that
// the view can draw them apart; whether a file is a clip is decided by the
// process-wide multi-frame checker that the application installs.
#include <cstdint>
#include <string>
#include <vector>

class HDBImageList;
class HModelIndex;
class HNewListView;
class HStringList;
class HThumbListModel;

// Answers whether a file of a folder holds several frames.
class HMultiFrameFileCheckerBase {
 public:
  virtual ~HMultiFrameFileCheckerBase() = default;
  virtual bool IsMultiFrame(const char* folder, const char* fileName) = 0;
};

// Decides by the file type that the name's extension gives.
class HFileTypeMultiFrameChecker : public HMultiFrameFileCheckerBase {
 public:
  bool IsMultiFrame(const char* folder, const char* fileName) override;
};

class HThumbCtrl {
 public:
  static constexpr const char* kClipMarker = "mfr";

  // The view belongs to the screen and must outlive this object.
  explicit HThumbCtrl(HNewListView* view);
  virtual ~HThumbCtrl();
  HThumbCtrl(const HThumbCtrl&) = delete;
  HThumbCtrl& operator=(const HThumbCtrl&) = delete;

  // Cells fill the panel around the view's scroll area: rows x columns.
  void Layout(int32_t rows, int32_t columns, int16_t hMargin, int16_t vMargin);
  // Installs the process-wide checker (not owned; none marks no file).
  static void SetMultiFrameChecker(HMultiFrameFileCheckerBase* checker);
  static HMultiFrameFileCheckerBase* GetMultiFrameChecker();
  void SetSelectionMode(int32_t mode);
  int32_t GetSelectionMode() const;
  void SetShowWaitBox(bool on);
  void AddExtension(const char* extension);
  void SetScrollBarReserve(bool on) { m_scrollBarReserve = on; }

  // --- filling ---
  void SetFolder(const char* folder);
  void LoadFileList(const char* folder, const std::vector<std::string>& names);
  void LoadFileListWithTypes(const char* folder, const std::vector<std::string>& names,
                             const std::vector<int32_t>& fileTypes);
  void AppendFile(const char* name);
  void AppendFileOfType(const char* name, int32_t fileType);

  // --- queries ---
  int32_t GetRowCount() const;
  int32_t GetCurrentRow() const;
  bool HasSelection() const;
  int32_t GetSelectedCount() const;
  void GetSelectedIndexes(std::vector<HModelIndex>& out) const;
  int32_t GetVisibleCount() const;
  // Names compare without case.
  bool FindRow(const char* name, int32_t& row) const;
  // The row's name cut to size - 1 characters; false without one.
  bool GetName(int32_t row, char* buffer, int32_t size) const;
  bool GetPath(int32_t row, std::string& out) const;
  void GetSelectedPaths(HStringList& out) const;

  // --- changes ---
  void SelectByName(const char* name);
  void SelectRowByName(const char* name, bool select);
  void SelectRows(const std::vector<int32_t>& rows, bool select);
  void SetCurrentRow(int32_t row);
  void RemoveByName(const char* name);
  void RemoveRows(std::vector<int32_t> rows);
  void RemoveSelected();
  void ScrollDown();
  void ScrollUp();

  const char* GetFolder() const { return m_hasFolder ? m_folder.c_str() : nullptr; }
  HNewListView* GetView() const { return m_view; }
  HThumbListModel* GetModel() const { return m_model; }
  HDBImageList* GetImageList() const { return m_images; }

 private:
  std::string NameOfRow(int32_t row) const;
  void KeepFolder(const char* folder);

  std::string m_folder;
  bool m_hasFolder = false;
  bool m_scrollBarReserve = true;
  HNewListView* m_view;
  HThumbListModel* m_model;
  HDBImageList* m_images;  // owned by the model
};
