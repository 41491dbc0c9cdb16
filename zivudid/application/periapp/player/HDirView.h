#pragma once
// What the file and folder dialogs share: the drives they offer, one
// folder's listing, the names they accept from a listing and the folder a
// double click leads to. Listings hold single names only, never a path, and
// a folder is entered only through a name the listing gave, so the dialogs
// never leave the drive tree they show (links out of it are not listed as
// folders: the file layer does not follow them).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "zivudid/application/patient/HSendToDialog.h"

class HComboBox;
class HDrvComboBox;
class HListView;

#include <cstdint>

// Published by the "Shift + F7" item: an open file dialog asks for the
// unlock password and then offers every mounted drive.
constexpr int32_t FILE_DLG_MAIL_UNLOCK = 70;
// Published when drives come and go.
constexpr int32_t FILE_DLG_MAIL_DRIVES = HEquipmentList::kDriveChangedMail;
// The "Shift + F7" item, and the panel key that carries it while a file
// dialog lives (the PC keyboard's Shift+F7).
constexpr int32_t FILE_DLG_UNLOCK_FUNC = 0xC0F7;
constexpr int32_t FILE_DLG_UNLOCK_KEY = 0x838;

class HBaseDialog;
class HFuncItem;

namespace dirview {

constexpr size_t kMaxPath = 255;
constexpr char kInvalidNameText[] = "Invalid path or file name string.";
constexpr char kTooLongText[] = "Path string or file name too long.";

// A plain name of one file or folder: no separators, no wildcards, no
// control characters, not "." or "..".
bool IsPlainEntryName(const std::string& name);
std::string UpperText(std::string text);
// The text after the last '.', empty without one.
std::string ExtensionAfterLastDot(const std::string& name);

// The mounted drives whose letters are not in the mask, in letter order.
std::string OfferedDrives(const char* mask);
// Puts "X:" rows for the drives into the chooser.
void FillDriveBox(HComboBox* box, const std::string& drives);

// The sub-folders (".." first below a drive's root) and the files whose
// upper-case extension is the filter (every file when it is empty), sorted
// without regard to case; false, lists untouched, when the folder ("X:" or
// "X:\A\B") cannot be listed.
bool ListFolder(const std::string& folder, const std::string& filter, std::vector<std::string>& folders,
                std::vector<std::string>& files);
void FillNameRows(HListView* list, const std::vector<std::string>& names);

// The folder a listed row leads to: ".." the parent ("X:\A" gives "X:"),
// any other name one level down; empty when ".." is asked at a root.
std::string EnterFolder(const std::string& folder, const std::string& name);

// The start folder as the dialogs take it: trailing backslashes gone, the
// letter upper case; a folder on a drive not offered gives way to the first
// offered drive's root ("" with none).
std::string StartFolder(const char* startFolder, const std::string& drives);

// The drive chooser's pick as a root ("X:"); empty when nothing is picked
// or the pick is the folder's own drive root.
std::string ChosenRoot(HComboBox* box, const std::string& drives, const std::string& folder);
// A picked drive that cannot be listed: the warning, and the chooser back on
// the folder's drive.
void RefuseDrive(HComboBox* box, const std::string& drives, const std::string& folder);
// On the unlock mail: the password asked; when it is right the mask goes
// and every mounted drive is offered, the folder's own still chosen.
void UnlockInto(HDrvComboBox* box, std::string& drives, std::string& mask, const std::string& folder);
// The letters the chooser offers, in its order.
std::string ChooserDrives(const HComboBox* box);
// On the chooser's drives-changed mail: the drives it offers now, the
// folder's own still chosen; false when the folder's drive went (the
// chooser then shows the drive it picked, or none).
bool FollowChooser(HDrvComboBox* box, std::string& drives, const std::string& folder);
// The folder a double click on a listed row leads to, the row's name
// checked first (its message shown); empty when it leads nowhere.
std::string RowTarget(const std::string& folder, const std::vector<std::string>& rows, int32_t row);

// Goes where a double-clicked row, or the drive chooser's pick, leads: the
// show operation lists the folder; true when it did, its message shown when
// it could not.
using FolderShow = std::function<bool(const std::string&)>;
bool GoToRow(const std::string& folder, const std::vector<std::string>& rows, int32_t row, const FolderShow& show);
bool GoToPickedDrive(HComboBox* box, const std::string& drives, const std::string& folder, const FolderShow& show);

// The catalogue's "Shift + F7" item: it publishes the unlock mail.
HFuncItem UnlockItem();
// While a dialog lives: the unlock mail reaches it, the panel key carries
// the item, and the item stays usable while the dialog runs. Drives coming
// and going reach a dialog through its chooser.
void TakeUnlockKey(HBaseDialog& dialog);
void DropUnlockKey(HBaseDialog& dialog);

}  // namespace dirview

class HCtrlAbstractFactory;
class HTreeNode;
class HTreeView;
class HWidget;

// How a file-manager dialog builds its controls: a builder for each of the
// system's screen layouts (every entry the dialog's own single builder),
// the control factory the builder uses, and the controls the build made.
class DialogLayout {
 public:
  static constexpr int32_t kScreenLayouts = 17;
  using Builder = std::function<void(HCtrlAbstractFactory& factory)>;
  DialogLayout(HCtrlAbstractFactory* factory, const Builder& builder);
  // Runs the builder of the screen layout (an index outside the table runs
  // the first) and notes the widgets it added to the dialog.
  void Build(HBaseDialog& dialog, int32_t screenLayout);
  HCtrlAbstractFactory* GetFactory() const { return m_factory; }
  const std::vector<HWidget*>& GetControls() const { return m_controls; }
  HWidget* FindControl(int32_t id) const;
  // The screen layout the build was made for.
  int32_t ScreenLayout() const { return m_screenLayout; }

 private:
  Builder m_builders[kScreenLayouts];
  int32_t m_screenLayout = 0;
  HCtrlAbstractFactory* m_factory;
  std::vector<HWidget*> m_controls;
};

// A folder bound to a widget of the toolkit. The path is kept with a
// trailing backslash; the valid flag tells whether the last listing
// succeeded, which the dialogs read after every change of folder.
class HDirView {
 public:
  static constexpr size_t kMaxPathChars = 255;
  virtual ~HDirView() = default;
  HDirView(const HDirView&) = delete;
  HDirView& operator=(const HDirView&) = delete;

  // Takes the path and lists it, redrawing the widget when that worked.
  // Unless forced, the view's own path changes nothing and answers false.
  virtual bool SetPath(const std::string& path, bool force);
  virtual std::string GetPath() const { return m_path; }
  virtual void UpdateWidget() = 0;
  // Lists the view's own path.
  virtual void Normalize() { Refresh(std::string()); }
  // Lists the path (the view's own when empty) without taking it.
  virtual void Refresh(const std::string& path) = 0;
  bool IsValid() const { return m_valid; }

 protected:
  HDirView();
  // Takes the path with a trailing backslash; a path of 256 characters or
  // more is refused with its message and the path stays as it was.
  bool TakePath(const std::string& path);
  // The listed folder's pattern, or of the view's own.
  std::string PatternOf(const std::string& path) const;
  // A folder of the optical drive that cannot be searched lists as empty
  // while a disc the drive can read is in (a disc without a file system).
  static bool IsReadableDiscFolder(const std::string& pattern);
  // A list whose folder could not be searched: empty on such a disc, else
  // the view invalid with its rows kept.
  void SearchFailed(const std::string& pattern, HListView* list);

  HCtrlAbstractFactory* m_factory;
  std::string m_path;
  bool m_valid = false;
};

// The files of the folder, four cells a row: the name without its
// extension, the type, the modification time and the size in kilobytes.
class HFilesListView : public HDirView {
 public:
  HFilesListView(const std::string& path, HListView* list, const std::string& filter);
  void UpdateWidget() override;
  void Refresh(const std::string& path) override;
  // Re-lists the folder when the filter (an extension, empty for every
  // file) changes.
  void SetFilter(const std::string& extension);
  const std::string& GetFilter() const { return m_filter; }

  // The cells of one entry as listed.
  static std::string TypeCell(const std::string& name, const char* shortExtension);
  static std::string TimeCell(uint16_t date, uint16_t time);
  static int32_t SizeCell(uint32_t bytes);
  // The full name of a listed file (name, dot and extension), by row.
  static std::string FileNameAt(const HListView* list, int32_t row);
  static std::vector<std::string> FileNames(const HListView* list);

 private:
  HListView* m_list;
  std::string m_filter;
};

// The sub-folders of the folder, one cell a row by name, ".." first below a
// drive's root.
class HFolderListView : public HDirView {
 public:
  HFolderListView(const std::string& path, HListView* list, int32_t listing);
  void UpdateWidget() override;
  void Refresh(const std::string& path) override;
  static std::vector<std::string> FolderNames(const HListView* list);

 private:
  HListView* m_list;
  int32_t m_listing;
};

// The folder hierarchy under the path: the root node (a disk for a drive,
// a folder otherwise) and, as they are opened, the entries of its folders.
class HFolderTreeView : public HDirView {
 public:
  HFolderTreeView(const std::string& path, HTreeView* tree, int32_t listing);
  // The nodes it made go with it; the tree widget stays.
  ~HFolderTreeView() override;
  void UpdateWidget() override;
  void Normalize() override;
  // Lists the path's entries into the current node.
  void Refresh(const std::string& path) override;
  // Lists the path into the current node and tells the trees to lay out
  // again (the node as data).
  void ExpandNode(const std::string& path);
  HTreeNode* GetRootNode() const { return m_root; }
  HTreeNode* GetCurrentNode() const { return m_current; }
  void SetCurrentNode(HTreeNode* node) { m_current = node; }

 private:
  void BuildRoot();
  void DropRoot();
  HTreeView* m_tree;
  HTreeNode* m_root = nullptr;
  HTreeNode* m_current = nullptr;
  int32_t m_listing;
};
