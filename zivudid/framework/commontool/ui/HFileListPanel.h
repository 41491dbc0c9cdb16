#pragma once
// The content of one folder as a list: a style box ("Detail" or
// "Thumbnails"), a file-type box, a check box that shows or hides the
// sub-folders, and a list view with one entry per folder or matching file.
// In the thumbnail style the entries are drawn from a thumbnail list of the
// folder. The children draw; the panel only fills them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HWidget.h"

class HCheckBox;
class HComboBox;
class HCtrlAbstractFactory;
class HDBImageList;
class HDIB;
class HListView;

class HFileListPanel : public HWidget {
 public:
  static constexpr int32_t kStyleBoxId = 0x8001;
  static constexpr int32_t kListViewId = 0x8002;
  static constexpr int32_t kTypeBoxId = 0x8003;
  static constexpr int32_t kCheckBoxId = 0x8004;
  // List view modes: thumbnails, and details with a header.
  static constexpr int32_t kThumbnailMode = 0;
  static constexpr int32_t kDetailMode = 4;

  // The default control factory when none is given.
  HFileListPanel(HObject* parent, int32_t id, int32_t x, int32_t y, const char* folder, int32_t width,
                 int32_t height, HCtrlAbstractFactory* factory, const char* filter);
  ~HFileListPanel() override;
  const char* GetClassName() const override { return "HFileListPanel"; }
  void OnChildMail(HChildMessage& record) override;
  void SetWidth(int32_t w) override;
  void SetHeight(int32_t h) override;

  void SetShowFolders(bool show);
  void SetFilter(const char* filter);
  void SetThumbWidth(int16_t width);
  void SetThumbHeight(int16_t height);
  void SetViewMode(int32_t mode);
  // Lists the folder again (named apart from the graph object's repaint).
  void RefreshContent();

  bool GetShowFolders() const { return m_showFolders; }
  const std::string& GetFolder() const { return m_folder; }
  const std::string& GetFilter() const { return m_filter; }
  const std::vector<std::string>& GetFolderNames() const { return m_folderNames; }
  const std::vector<std::string>& GetFileNames() const { return m_fileNames; }
  const std::vector<std::string>& GetListedFiles() const { return m_listedFiles; }
  HListView* GetListView() const { return m_list; }
  HComboBox* GetStyleBox() const { return m_styleBox; }
  HComboBox* GetTypeBox() const { return m_typeBox; }
  HCheckBox* GetCheckBox() const { return m_checkBox; }
  HDBImageList* GetThumbnailList() const { return m_thumbs.get(); }

  // Thumbnails are made only for these filters, compared with case.
  static bool IsThumbnailFilter(const std::string& filter);
  // A new 24-bit picture of an icon of the icon library; none for an empty
  // name or a missing icon. The picture owns its pixels.
  static HDIB* LoadIconDib(const char* name);

 private:
  void CreateChildren();
  void FillBoxes();
  bool ScanFolder();
  void FillList();
  void BuildThumbnails();
  void RefreshListView();
  void ChangeThumbSize(int16_t& field, int16_t value, void (HListView::*setCell)(int16_t));
  bool ThumbnailsApply() const;
  // What is sized and placed for the list view: its scroll view when it
  // has one.
  HWidget* ListFrame() const;

  bool m_showFolders = true;
  std::string m_folder;
  std::string m_filter;
  HListView* m_list = nullptr;
  HComboBox* m_styleBox = nullptr;
  HComboBox* m_typeBox = nullptr;
  HCheckBox* m_checkBox = nullptr;
  HCtrlAbstractFactory* m_factory;
  std::vector<std::string> m_folderNames;
  std::vector<std::string> m_fileNames;
  std::vector<std::string> m_listedFiles;
  std::unique_ptr<HDBImageList> m_thumbs;
  int16_t m_thumbWidth = 50;
  int16_t m_thumbHeight = 50;
};
