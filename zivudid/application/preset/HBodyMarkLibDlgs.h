#pragma once
// The full-screen dialogs of the body-mark preset that show body-mark
// libraries as tabbed pages of pictograms, nine to a row: the custom library
// editor (add, edit, delete, export and load the user's marks) and the
// library view that picks a template for a new mark. Each runs modally and
// remembers the one pictogram selected (library and index).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zivudid/framework/widgets/HBaseDialog.h"
#include "zivudid/framework/widgets/HPageCtrl.h"
#include "zivudid/framework/widgets/HScrollView.h"

class HBodyMarkDef;
class HBodyMarkLibDef;
class HButton;
class HSinglePtn;

// Child mails from a page to its dialog: a pictogram selected (parameter:
// its index, data: the library id), the selection cleared, the page left.
constexpr int32_t BODYMARK_LIB_MAIL_SELECTED = 3785;
constexpr int32_t BODYMARK_LIB_MAIL_CLEARED = 3786;
constexpr int32_t BODYMARK_LIB_MAIL_LEFT = 2464;

class HBodyMarkBrowserDlg;

// The cells of a page in a box that scrolls: its children move by the
// negated offsets; a press beside them is the page's.
class HScrollableCtrlBox : public HScrollable {
 public:
  HScrollableCtrlBox(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     std::function<void()> onBackground)
      : HScrollable(parent, id, x, y, width, height), m_onBackground(std::move(onBackground)) {}
  const char* GetClassName() const override { return "HScrollableCtrlBox"; }
  void SetContentHeight(int32_t h) { m_contentHeight = h; }
  int32_t GetHLineStep() override { return 20; }
  int32_t GetVLineStep() override { return 10; }
  int32_t GetViewportWidth() override { return GetWidth(); }
  int32_t GetViewportHeight() override { return GetHeight(); }
  int32_t GetContentWidth() override { return GetWidth(); }
  int32_t GetContentHeight() override { return m_contentHeight; }
  void SetScrollOffsets(int32_t x, int32_t y) override;
  void OnLButtonDown(HMessage& mail) override;

 private:
  std::function<void()> m_onBackground;
  int32_t m_contentHeight = 0;
};

class HBodyMarkLibPage : public HAbstractPage {
 public:
  static constexpr int32_t kFirstPageId = 20480;
  static constexpr int32_t kFirstCellId = 16385;
  static constexpr int32_t kPerRow = 9, kCellWidth = 59, kCellHeight = 82, kInset = 13;

  // One pictogram cell: a click toggles its selection.
  class HBodyMarkCtrl : public HWidget {
   public:
    HBodyMarkCtrl(HBodyMarkLibPage* page, HObject* parent, int32_t id, int32_t x, int32_t y, HBodyMarkDef* def);
    const char* GetClassName() const override { return "HBodyMarkLibCell"; }
    void OnLButtonDown(HMessage& mail) override;
    // The pointer over a cell draws its border; leaving takes it away
    // unless the cell is selected.
    void OnMouseEnter(HMessage& mail) override;
    void OnMouseLeave() override;
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool on);

   private:
    HBodyMarkLibPage* m_page;
    HSinglePtn* m_picture = nullptr;
    bool m_selected = false;
  };

  HBodyMarkLibPage(HBodyMarkBrowserDlg* dialog, int32_t id, HBodyMarkLibDef* library);
  const char* GetClassName() const override { return "HBodyMarkLibPage"; }
  void CreateContent() override;
  void ReleaseContent() override {
    m_cells.clear();
    m_box = nullptr;
  }
  void OnPageLeaving() override;
  // A click beside the cells clears the selection.
  void OnLButtonDown(HMessage& mail) override;
  HBodyMarkLibDef* Library() const { return m_library; }
  // The box of cells in its scroll view (none before the content is made).
  HScrollableCtrlBox* Box() const { return m_box; }
  const std::vector<HBodyMarkCtrl*>& Cells() const { return m_cells; }
  // The cell box's height: rows of nine.
  static int32_t BoxHeight(int32_t count) { return (count + kPerRow - 1) / kPerRow * kCellHeight; }
  // A cell's place in the box for a picture of that size.
  static void CellPlace(int32_t index, int32_t width, int32_t height, int32_t& x, int32_t& y);
  void OnCellClicked(HBodyMarkCtrl* cell);

 private:
  void Tell(int32_t mail, uint16_t param, intptr_t data);
  HBodyMarkBrowserDlg* m_dialog;
  void ClearSelection();
  HBodyMarkLibDef* m_library;  // not owned
  std::vector<HBodyMarkCtrl*> m_cells;
  HScrollableCtrlBox* m_box = nullptr;  // a descendant
};

class HBodyMarkBrowserDlg : public HBaseDialog {
 public:
  static constexpr int32_t kTabX = (1368 - 808) / 2, kTabWidth = 808, kTabHeight = 455;
  static constexpr int32_t kPagesId = 17170;
  HBodyMarkBrowserDlg();
  const char* GetClassName() const override { return "HBodyMarkBrowserDlg"; }
  void OnChildMail(HChildMessage& record) override;
  // Enables the buttons for the selection; the base has none.
  virtual void UpdateButtons() {}
  // A page for the library (none for a null one).
  void AddLibraryPage(HBodyMarkLibDef* library);
  int32_t SelectedLibrary() const { return m_selectedLibrary; }
  int32_t SelectedIndex() const { return m_selectedIndex; }
  HPageCtrl* Pages() const { return m_pages; }
  HButton* Button(int32_t id) const;

 protected:
  struct ButtonSpec {
    const char* caption;
    int32_t x, id;
  };
  // The dialog at 1024 x 768 with its row of buttons.
  void MakeButtons(const std::vector<ButtonSpec>& buttons);
  void ResetSelection();
  virtual void OnButton(int32_t id) { (void)id; }
  std::map<int32_t, HButton*> m_buttons;

 private:
  HPageCtrl* m_pages = nullptr;
  int32_t m_selectedLibrary = -1;
  int16_t m_selectedIndex = -1;
};

// Picks a template from the exam mode's libraries, or asks for a blank mark.
class HBodyMarkLibViewDlg : public HBodyMarkBrowserDlg {
 public:
  enum : int32_t { kCopy = 17157, kNew = 17159 };
  explicit HBodyMarkLibViewDlg(int32_t examMode);
  const char* GetClassName() const override { return "HBodyMarkLibViewDlg"; }
  void UpdateButtons() override;

 private:
  void OnButton(int32_t id) override;
};

// Where the export and the import go: a file chosen by the user (empty
// when cancelled). The application offers its file dialog; without it a
// typed path is asked for.
using HBodyMarkFileChooser = std::function<std::string(bool load, const char* title)>;
void SetBodyMarkFileChooser(HBodyMarkFileChooser chooser);

class HBodyMarkCustomEditingDlg : public HBodyMarkBrowserDlg {
 public:
  enum : int32_t { kExport = 17171, kAdd = 17160, kEdit = 17165, kDelete = 17163, kLoad = 17199 };
  // Opens the drawing of a mark: add mode with a template (or none), or
  // edit mode on a definition; answers the drawing's result (16385: done).
  using Drawing = std::function<intptr_t(int32_t customLibrary, HBodyMarkDef* templateOrEdited, bool add)>;
  // examMode: whose libraries offer the templates of new marks.
  explicit HBodyMarkCustomEditingDlg(int32_t examMode);
  ~HBodyMarkCustomEditingDlg() override;
  // The editor while it is open, else null.
  static HBodyMarkCustomEditingDlg* Open();
  const char* GetClassName() const override { return "HBodyMarkCustomEditingDlg"; }
  void UpdateButtons() override;
  void RebuildCustomPages();
  int32_t CustomLibrary() const { return m_customLibrary; }
  static void SetDrawing(Drawing drawing);
  // Opens the editor and runs it until Return.
  static void Run(int32_t examMode);

 private:
  void OnButton(int32_t id) override;
  void Add();
  void Edit();
  void Delete();
  void ExportBodyMarkData();
  void LoadBodyMarkData();
  HBodyMarkDef* SelectedCustomDef() const;
  void SaveAndRebuild();
  int32_t m_customLibrary = -1;
  int32_t m_examMode;
};
