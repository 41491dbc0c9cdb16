#pragma once
// Control factories: screens ask one for a control of a class at a place;
// the factory hands the class's widget kind and its own style value to the
// UI manager, whose delegate for the kind builds the widget and styles it.
#include <cstdint>

class HButton;
class HCheckBox;
class HComboBox;
class HNewListView;
class HScrollView;
class HTreeView;
class HClickNodeT;
class HComboBox;
class HListView;
class HEditBox;
class HEditText;
class HFormatEditText;
class HGraphObject;
class HGroupBox;
class HHScrollBar;
class HHeadButton;
class HLabel;
class HLeftRight;
class HMultiText;
class HPageCtrl;
class HPanelCtrl;
class HPicture;
class HProgressCtrl;
class HRadioButton;
class HSlideBlock;
class HTable;
class HSpinBox;
class HSplitHLine;
class HSplitVLine;
class HUpDown;
class HVScrollBar;
class HWidget;

// Widget kinds that select the delegate and the skin of a class.
enum HWidgetKind : int32_t {
  KIND_WIDGET = 2,
  KIND_COMBO_BOX = 5,
  KIND_COLOR_CHANGABLE = 6,
  KIND_BUTTON = 7,
  KIND_EDIT_TEXT = 8,
  KIND_TABLE = 9,
  KIND_TABLE_VIEW = 10,
  KIND_DIALOG = 11,
  KIND_DIALOG_TITLE = 12,
  KIND_MESSAGE_DIALOG = 13,
  KIND_PICTURE = 14,
  KIND_PROGRESS = 15,
  KIND_SPLIT_VLINE = 16,
  KIND_SPLIT_HLINE = 17,
  KIND_LIST_VIEW = 18,
  KIND_EDIT_BOX = 19,
  KIND_CALENDAR = 20,
  KIND_LABEL = 21,
  KIND_MULTI_TEXT = 22,
  KIND_GROUP_BOX = 25,
  KIND_CHECK_BOX = 26,
  KIND_RADIO_BUTTON = 27,
  KIND_ITEM = 28,
  KIND_SCROLL_VIEW = 38,
  KIND_PAGE_CTRL = 39,
  KIND_PANEL = 43,
  KIND_VSCROLL_BAR = 44,
  KIND_HSCROLL_BAR = 45,
  KIND_TREE_VIEW = 46,
  KIND_NEW_TREE_VIEW = 47,
  KIND_NEW_LIST_VIEW = 48,
  KIND_BUTTON_WITH_PTN = 49,
  KIND_HEAD_BUTTON = 50,
  KIND_SLIDE_BLOCK = 51,
  KIND_CLICK_NODE = 52,
  KIND_FORMAT_EDIT = 53,
  KIND_HELP_BAR = 54,
  KIND_COMBO_LABEL = 56,
  KIND_UP_DOWN = 58,
  KIND_SPIN_BOX = 59,
  KIND_LEFT_RIGHT = 60,
  KIND_TOUCH_BUTTON = 61,
  KIND_TOUCH_KEYBOARD = 62,
  KIND_HSLIDER_BAR = 63,
};

class HCtrlAbstractFactory {
 public:
  explicit HCtrlAbstractFactory(int32_t style) : m_style(style) {}
  virtual ~HCtrlAbstractFactory() = default;
  int32_t GetStyle() const { return m_style; }

  // Index 0: the dialog factory; any other: the imaging-screen factory
  // (the registry's two places, below).
  static HCtrlAbstractFactory* GetFactory(int32_t index);

  HButton* CreateButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HCheckBox* CreateCheckBox(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HClickNodeT* CreateClickNode(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height);
  HComboBox* CreateComboBox(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  // The list view inside the scroll view the kind's look builds around it.
  HListView* CreateListView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HEditBox* CreateEditBox(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HEditText* CreateEditText(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HGroupBox* CreateGroupBox(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HHScrollBar* CreateHScrollBar(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HHeadButton* CreateHeadButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HWidget* CreateItem(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HLabel* CreateLabel(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HLeftRight* CreateLeftRight(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HMultiText* CreateMultiText(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HNewListView* CreateNewListView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                  int32_t height);
  HWidget* CreateNewTreeView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  // Orientation 0: tabs along the top; 2: down the left edge.
  HPageCtrl* CreatePageCtrl(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                            int32_t orientation = 0);
  HPanelCtrl* CreatePanelCtrl(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HPicture* CreatePicture(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HProgressCtrl* CreateProgressCtrl(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                    int32_t height);
  HRadioButton* CreateRadioButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                  int32_t height);
  HScrollView* CreateScrollView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HSlideBlock* CreateSlideBlock(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HSpinBox* CreateSpinBox(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HSplitHLine* CreateSplitHLine(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HSplitVLine* CreateSplitVLine(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  HTable* CreateTable(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HWidget* CreateTableView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HWidget* CreateTouchButton(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HWidget* CreateTouchKeyBoard(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                               int32_t height);
  HTreeView* CreateTreeView(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HUpDown* CreateUpDown(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  HVScrollBar* CreateVScrollBar(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width,
                                int32_t height);
  // Whatever the kind's delegate builds.
  HWidget* CreateByKind(HGraphObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t kind);

 private:
  int32_t m_style;
};

// The three process-wide factories, built on first use. The dialog factory
// styles controls for dialogs (0); the imaging and the touch factory for the
// imaging screen and the touch panels (1).
class HUltraCtrlFactory4Dlg : public HCtrlAbstractFactory {
 public:
  static HUltraCtrlFactory4Dlg* Instance();
  HUltraCtrlFactory4Dlg() : HCtrlAbstractFactory(0) {}
};
class HUltraCtrlFactory4Img : public HCtrlAbstractFactory {
 public:
  static HUltraCtrlFactory4Img* Instance();
  HUltraCtrlFactory4Img() : HCtrlAbstractFactory(1) {}
};
class HUltraCtrlFactoryTouch : public HCtrlAbstractFactory {
 public:
  static HUltraCtrlFactoryTouch* Instance();
  HUltraCtrlFactoryTouch() : HCtrlAbstractFactory(1) {}
};

HCtrlAbstractFactory* GetDlgCtrlFactory();
HCtrlAbstractFactory* GetImgCtrlFactory();
HCtrlAbstractFactory* GetTouchCtrlFactory();

// The factory registry: one place for kind 0 (dialogs) and one for every
// other kind (the imaging screen). The shell fills both before any screen
// is built; a place not filled answers the built-in factory of its kind,
// so that code running without the shell still gets its controls.
HCtrlAbstractFactory* GetDialogFactory(int32_t kind);
void RegisterDialogFactory(int32_t kind, HCtrlAbstractFactory* factory);
// The same registry asked by style: flag 0 the default style of the
// dialogs, any other flag the alternative style of the imaging screen.
inline HCtrlAbstractFactory* GetControlFactory(int32_t flag) { return GetDialogFactory(flag); }
