#pragma once
// The imaging function library, as far as the touch panel needs it: per
// imaging page, the touch functions offered there (with their control kind,
// converter and range flag) and the touch groups with their children. Until
// the full catalogue is built, page 0 (B imaging) offers the functions of the
// parameters the imaging core already has.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class HParamToStr;

// Control kinds of touch functions and the cells of a touch page.
enum HTouchCellType : int32_t {
  TOUCH_CELL_COMMAND = 0,
  TOUCH_CELL_CYCLE = 1,
  TOUCH_CELL_BOTH_SIDES = 2,
  TOUCH_CELL_ON_OFF = 3,
  TOUCH_CELL_ON_OFF_UP_DOWN = 4,
  TOUCH_CELL_CHOOSE_ONE = 5,
  TOUCH_CELL_SELECTABLE = 6,
  TOUCH_CELL_GROUP = 7,
  TOUCH_CELL_PROGRESS = 8,
  TOUCH_CELL_SCALE = 9,
  TOUCH_CELL_EMPTY_BOTTOM = 10,
  TOUCH_CELL_PAGING = 11,
};
constexpr int32_t TOUCH_GROUP_FUNC_ID = -111;
constexpr int32_t TOUCH_EMPTY_FUNC_ID = -10;
constexpr int32_t MULTI_FUNC_PAGES = 37;

struct HTouchFuncItem {
  HTouchFuncItem(int32_t funcId, int32_t type, const HParamToStr* converter, int32_t senderFilter,
                 bool showPosition);
  virtual ~HTouchFuncItem() = default;
  int32_t type;
  int32_t sizeClass;  // 1 for both-side buttons, else 0
  int32_t funcId;
  const HParamToStr* converter;  // not owned; may be null
  bool showPosition;  // a progress button shows the value within its range
  int32_t senderFilter;  // the parameter that announces values; -20: the item's receiver
};

struct HTouchGroupFuncItem : HTouchFuncItem {
  explicit HTouchGroupFuncItem(const char* groupName);
  void AddChild(std::unique_ptr<HTouchFuncItem> child) { children.push_back(std::move(child)); }
  int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
  const HTouchFuncItem* GetChild(int32_t index) const { return children[static_cast<size_t>(index)].get(); }
  std::string name;
  std::vector<std::unique_ptr<HTouchFuncItem>> children;
};

// One cell of a touch page as a preset places it.
struct HTouchPresetInfo {
  int32_t funcId = TOUCH_EMPTY_FUNC_ID;
  int32_t type = TOUCH_CELL_EMPTY_BOTTOM;
  int32_t sizeClass = 0;
  int32_t columns = -1;  // cells a selectable grid spans
  int32_t rows = -1;
};

class HMultiFuncLib {
 public:
  static HMultiFuncLib& Instance();
  // Top-level touch functions of a page; group children are not searched.
  const HTouchFuncItem* FindTouchItem(int32_t funcId, int32_t page) const;
  void AddTouchItem(int32_t page, std::unique_ptr<HTouchFuncItem> item);
  void ClearTouchItems(int32_t page);

 private:
  HMultiFuncLib();
  std::vector<std::unique_ptr<HTouchFuncItem>> m_touchLibs[MULTI_FUNC_PAGES];
};

// Function ids of B imaging's touch page.
enum HImgTouchFuncId : int32_t {
  IMG_TOUCH_FREQUENCY = 53267,
  IMG_TOUCH_DEPTH = 53282,
  IMG_TOUCH_TSI = 53298,
  IMG_TOUCH_ANGLE = 53426,
  IMG_TOUCH_THI = 53634,
  // 3D/4D: the volume preview from B, as the panel's key.
  IMG_TOUCH_VOLUME = 53432,
  // Stepped by the panel's knobs and the B parameter area; no cell yet.
  // The gain knob steps the gain of the image the gain key chose.
  IMG_FUNC_GAIN = 53285,
  IMG_FUNC_GAIN_KEY = 53538,
  // The PW gain's item, lit while the gain knob steps the PW gain.
  IMG_FUNC_GAIN_PW = 53286,
  // The volume preview's capture mode, scan quality, splay angle and render
  // package, each a step up through the preview's transmitter; no cell yet.
  IMG_FUNC_VOLUME_MODE = 53440,
  IMG_FUNC_VOLUME_QUALITY = 53441,
  IMG_FUNC_VOLUME_SPLAY = 53442,
  IMG_FUNC_VOLUME_PACKAGE = 53443,
  IMG_FUNC_DYNAMIC = 53291,
  // "Display Format#01" of M beside B, PW beside B and CW beside B: each
  // step takes the next split, the fourth gives the strip the whole area.
  IMG_FUNC_MB_FORMAT = 53395,
  IMG_FUNC_PWB_FORMAT = 53396,
  IMG_FUNC_CWB_FORMAT = 53422,
  // The anatomical M switch: a press asks for anatomical M beside B, or
  // back to B.
  IMG_FUNC_AM = 53553,
  // The anatomical M lines on and off, one each.
  IMG_FUNC_AM_LINE_1 = 0xD12C,
  IMG_FUNC_AM_LINE_2 = 0xD12D,
  IMG_FUNC_AM_LINE_3 = 0xD12E,
  // The panel's angle knob.
  IMG_FUNC_ANGLE_KNOB = 53427,
  // The one-key optimisation key: B tissue equalisation, or the PW
  // spectrum's scale, base line and gain.
  IMG_FUNC_OPTIMIZE = 53255,
  // The freeze key.
  IMG_FUNC_FREEZE = 53256,
  // A drag of the mark or window under the pointer.
  IMG_FUNC_MARK_MOVE = 0xD219,
  // The panel's scale knob: the spectral or colour scale of the scan mode.
  IMG_FUNC_SCALE_KNOB = 53259,
};
// The cells of B imaging's touch page, row by row, and the function items
// that bind those functions to their parameters.
std::vector<HTouchPresetInfo> DefaultBTouchPage();
void RegisterImgTouchFunctionItems();
