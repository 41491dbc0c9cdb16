#pragma once
// The imaging function library: per imaging page, the functions the image
// menu, the touch panel and the soft-key bar offer there (with their control
// kind, converter, range flag and the probe types and states they belong
// to), the touch groups with their children, and the default layouts the
// key presets start from. Page 0 (B imaging) offers on its touch panel the
// functions of the parameters the imaging core has first.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputQueues.h"
#include "zivudid/application/preset/keypresets/HImgKPMPreset.h"

class HParamToStr;
class HFuncItem;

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
// The empty soft key: it keeps its place on the bar and does nothing.
constexpr int32_t FUNC_ID_NONE = kBlankSoftKeyFunction;

// Where an item stands in for one of several functions.
enum HFuncResolveMode : int32_t {
  FUNC_RESOLVE_NONE = 0,
  FUNC_RESOLVE_VARIABLE = 1,  // resolved against the imaging state before use
  FUNC_RESOLVE_NO_DEFAULT = 2,  // found by lookup, never part of a default layout
};
// Probe types (bit n: probe type n) and imaging states of the masks.
constexpr int32_t FUNC_PROBE_ALL = 7;
constexpr int32_t FUNC_STATE_LIVE = 1, FUNC_STATE_FROZEN = 2, FUNC_STATE_ANY = 3;

// What a menu row and a soft key know of their function.
struct HFuncLibItem {
  virtual ~HFuncLibItem() = default;
  int32_t type = 0;
  int32_t resolveMode = FUNC_RESOLVE_NONE;
  int32_t funcId = 0;
  const HParamToStr* converter = nullptr;  // not owned; may be null
  bool showPosition = false;
  int32_t senderFilter = 0;
  int32_t probeTypeMask = FUNC_PROBE_ALL;
  int32_t freezeMask = FUNC_STATE_ANY;
};

// A function as an image-menu row: 0 parameter, 1 command, 2 chosen from a
// list, 3 on/off.
struct HMenuFuncItem : HFuncLibItem {
  HMenuFuncItem(int32_t funcId, const HParamToStr* converter, bool showPosition, int32_t senderFilter,
                int32_t freezeMask, int32_t probeTypeMask, int32_t type, int32_t resolveMode);
};

// A function as a soft key: 0 parameter key, 1 command key (the soft-key
// builder also knows 2 to 5: a listed parameter, a switch, a group standing
// for its resolved function, a scale key).
struct HMultiButtonFuncItem : HFuncLibItem {
  HMultiButtonFuncItem(int32_t funcId, const HParamToStr* converter, int32_t senderFilter, int32_t freezeMask,
                       int32_t probeTypeMask, int32_t type, bool showPosition, int32_t resolveMode);
};

struct HTouchFuncItem {
  // Offered in every probe type and state, used as it stands.
  HTouchFuncItem(int32_t funcId, int32_t type, const HParamToStr* converter, int32_t senderFilter,
                 bool showPosition);
  HTouchFuncItem(int32_t funcId, int32_t type, const HParamToStr* converter, int32_t senderFilter,
                 int32_t freezeMask, int32_t probeTypeMask, bool showPosition, int32_t resolveMode);
  virtual ~HTouchFuncItem() = default;
  int32_t type;
  int32_t sizeClass;  // 1 for both-side buttons, else 0
  int32_t category;  // 0 stepped values, 1 on/off, 2 the rest
  int32_t resolveMode;
  int32_t funcId;
  const HParamToStr* converter;  // not owned; may be null
  bool showPosition;  // a progress button shows the value within its range
  int32_t senderFilter;  // the parameter that announces values; -20: the item's receiver
  int32_t probeTypeMask;
  int32_t freezeMask;
};

struct HTouchGroupFuncItem : HTouchFuncItem {
  // The name is shown as given (the caller translates).
  explicit HTouchGroupFuncItem(const char* groupName, int32_t freezeMask = FUNC_STATE_ANY,
                               int32_t probeTypeMask = FUNC_PROBE_ALL);
  void AddChild(std::unique_ptr<HTouchFuncItem> child) { children.push_back(std::move(child)); }
  int32_t GetChildCount() const { return static_cast<int32_t>(children.size()); }
  const HTouchFuncItem* GetChild(int32_t index) const { return children[static_cast<size_t>(index)].get(); }
  std::string name;
  std::vector<std::unique_ptr<HTouchFuncItem>> children;
};

// One cell of a touch page as a preset places it.
// One page's functions of one surface, in the catalogue's order; owns them.
template <class Item>
class HFuncLibBase : public std::vector<std::unique_ptr<Item>> {
 public:
  virtual ~HFuncLibBase() = default;
  // A null item is not kept.
  void Add(std::unique_ptr<Item> item) {
    if (item) this->push_back(std::move(item));
  }
  // The first item of the function (a group's children are not searched).
  const Item* Find(int32_t funcId) const {
    for (const auto& item : *this)
      if (item && item->funcId == funcId) return item.get();
    return nullptr;
  }
};
class HMenuFuncLibBase : public HFuncLibBase<HMenuFuncItem> {};
class HTouchFuncLibBase : public HFuncLibBase<HTouchFuncItem> {};
// The soft keys start with the empty key; a second empty key, kept apart,
// keeps a blank place on the bar.
class HMButtonFuncLibBase : public HFuncLibBase<HMultiButtonFuncItem> {
 public:
  HMButtonFuncLibBase();
  std::unique_ptr<HMultiButtonFuncItem> defaultItem;
};

struct HTouchPresetInfo {
  int32_t funcId = TOUCH_EMPTY_FUNC_ID;
  int32_t type = TOUCH_CELL_EMPTY_BOTTOM;
  int32_t sizeClass = 0;
  int32_t spanX = -1;  // grid columns and rows the cell covers
  int32_t spanY = -1;
  // The sliders and the bottom row's blanks stand in the pad's last row;
  // everything but a slider is a button.
  bool IsBottomRowType() const {
    return type == TOUCH_CELL_PROGRESS || type == TOUCH_CELL_SCALE || type == TOUCH_CELL_EMPTY_BOTTOM || type == 12;
  }
  bool IsButtonType() const { return type != TOUCH_CELL_PROGRESS && type != TOUCH_CELL_SCALE; }
};

// One default layout of a page for one probe type and state.
struct HKPMLayoutEntry {
  int32_t probeTypeBits = 0;
  int32_t freezeBits = 0;
  std::vector<int32_t> menuIds;
  std::vector<int32_t> softKeyIds;
  std::vector<HTouchPresetInfo> touchCells;
  bool IsEmpty() const { return menuIds.empty() && softKeyIds.empty() && touchCells.empty(); }
};

// The default layouts of one page, in the order they were made.
struct HKPMPageLayout {
  HKPMPageLayout() = default;
  HKPMPageLayout(const HKPMPageLayout& other) { *this = other; }
  HKPMPageLayout& operator=(const HKPMPageLayout& other);
  void Clear() { entries.clear(); }
  // The first entry of the pair, else a new empty one appended for it.
  HKPMLayoutEntry* FindOrAddEntry(int32_t probeTypeBits, int32_t freezeBits);
  int32_t page = 0;
  std::vector<std::unique_ptr<HKPMLayoutEntry>> entries;
};

// The function catalogue: per imaging page, the functions the image menu,
// the touch panel and the soft-key bar can offer, in their default order.
// Built once, on first use; read-only after that.
class HMultiFuncLib {
 public:
  static HMultiFuncLib& Instance();
  static HMultiFuncLib& GetInstance() { return Instance(); }
  ~HMultiFuncLib();
  // Whether the page has its three libraries at all.
  bool HasLibraries(int32_t page) const;
  const HMenuFuncItem* FindMenuItem(int32_t funcId, int32_t page) const;
  // Top-level touch functions of a page; group children are not searched.
  const HTouchFuncItem* FindTouchItem(int32_t funcId, int32_t page) const;
  // FUNC_ID_NONE gives the page's empty key.
  const HMultiButtonFuncItem* FindMButtonItem(int32_t funcId, int32_t page) const;
  int32_t GetTouchPageCount(int32_t page) const;
  int32_t GetPageProbeTypeMask(int32_t page) const;
  int32_t GetPageFreezeMask(int32_t page) const;
  // The ids of a page's default menu and soft keys for the entry's bits.
  void FillLayoutEntry(HKPMLayoutEntry& entry, int32_t page) const;
  void AddLayoutEntry(HKPMPageLayout& layout, int32_t probeTypeBits, int32_t freezeBits) const;
  void BuildDefaultLayouts(HKPMPageLayout& layout) const;
  // The library's ids for these bits, in order; how many.
  int32_t CollectMenuIds(std::vector<int32_t>& out, int32_t page, int32_t probeTypeBits, int32_t freezeBits) const;
  int32_t CollectSoftKeyIds(std::vector<int32_t>& out, int32_t page, int32_t probeTypeBits,
                            int32_t freezeBits) const;

  // Tests offer touch functions of their own on a page.
  void AddTouchItem(int32_t page, std::unique_ptr<HTouchFuncItem> item);
  void ClearTouchItems(int32_t page);

 private:
  HMultiFuncLib();
  void FillContents();
  struct Page {
    bool present = false;
    HMenuFuncLibBase menu;
    HTouchFuncLibBase touch;
    HMButtonFuncLibBase softKeys;
    int32_t touchPageCount = 1;
    int32_t probeTypeMask = FUNC_PROBE_ALL;
    int32_t freezeMask = FUNC_STATE_ANY;
  };
  const Page* PageOf(int32_t page) const;
  Page m_pages[MULTI_FUNC_PAGES];
};

// Function ids of B imaging's touch page.
enum HImgTouchFuncId : int32_t {
  IMG_TOUCH_FREQUENCY = 53267,
  IMG_TOUCH_DEPTH = 53282,
  IMG_TOUCH_TSI = 53298,
  IMG_TOUCH_ANGLE = 53426,
  // Harmonic imaging on or off: the panel's THI key, the frequency panel's
  // harmonic choice and the touch page's cell.
  IMG_TOUCH_THI = 53455,
  // 3D/4D: the volume preview from B, as the panel's key.
  IMG_TOUCH_VOLUME = 53432,
  // Stepped by the panel's knobs and the B parameter area; no cell yet.
  // The gain knob steps the gain of the image the gain key chose.
  IMG_FUNC_GAIN = 53285,
  IMG_FUNC_GAIN_KEY = 53538,
  // The PW gain's item, lit while the gain knob steps the PW gain.
  IMG_FUNC_GAIN_PW = 53286,
  // The volume preview's capture mode, scan quality, splay angle and render
  // package, each a step through the preview's transmitter: the preview's
  // soft keys, menu rows and touch cells carry these ids.
  IMG_FUNC_VOLUME_MODE = 53585,
  IMG_FUNC_VOLUME_QUALITY = 53591,
  IMG_FUNC_VOLUME_SPLAY = 53592,
  IMG_FUNC_VOLUME_PACKAGE = 53596,
  // The freehand sweep's shape, angle and range.
  IMG_FUNC_VOLUME_SWING_TYPE = 53593,
  IMG_FUNC_VOLUME_SWING_ANGLE = 53594,
  IMG_FUNC_VOLUME_SWING_RANGE = 53595,
  // The VOI's curve back to its first shape, the trackball bending it.
  IMG_FUNC_VOLUME_RESET_CURVE = 53760,
  IMG_FUNC_VOLUME_RESET_VOI_CURVE = 53761,
  IMG_FUNC_DYNAMIC = 53291,
  // "Display Format#01" of M beside B, PW beside B and CW beside B: each
  // step takes the next split, the fourth gives the strip the whole area.
  IMG_FUNC_MB_FORMAT = 53395,
  IMG_FUNC_PWB_FORMAT = 53396,
  IMG_FUNC_CWB_FORMAT = 53422,
  // The same of anatomical M beside B.
  IMG_FUNC_AMB_FORMAT = 53571,
  // Simultaneous PW and B ("Duplex") on and off.
  IMG_FUNC_DUPLEX = 53493,
  // B beside its B/colour twin ("Dual Live") on and off.
  IMG_FUNC_DUAL_LIVE = 53394,
  // Two copies of the frozen B cine side by side ("Cine Compare") on and off.
  IMG_FUNC_CINE_COMPARE = 53719,
  IMG_FUNC_ECG_TRIGGER = 53311,
  // The anatomical M switch: a press asks for anatomical M beside B, or
  // back to B.
  IMG_FUNC_AM = 53553,
  // The anatomical M lines on and off, one each.
  IMG_FUNC_AM_LINE_1 = 0xD12C,
  IMG_FUNC_AM_LINE_2 = 0xD12D,
  IMG_FUNC_AM_LINE_3 = 0xD12E,
  // "Display": all the lines on sampled, or the edited one alone.
  IMG_FUNC_AM_DISPLAY = 0xD12F,
  // The panel's angle knob.
  IMG_FUNC_ANGLE_KNOB = 53427,
  // The one-key optimisation key: B tissue equalisation, or the PW
  // spectrum's scale, base line and gain.
  IMG_FUNC_OPTIMIZE = 53255,
  // The freeze key.
  IMG_FUNC_FREEZE = UI_ITEM_FREEZE,
  // A drag of the mark or window under the pointer.
  IMG_FUNC_MARK_MOVE = 0xD219,
  // The panel's scale knob: the spectral or colour scale of the scan mode.
  IMG_FUNC_SCALE_KNOB = 53259,
  // The depth keys ("Depth_INC" and "Depth_DEC" of the panel, Ctrl+. and
  // Ctrl+, of the PC keyboard).
  IMG_FUNC_DEPTH_INC = 45141,
  IMG_FUNC_DEPTH_DEC = 45142,
};
// The cells of B imaging's touch page, row by row, and the function items
// that bind those functions to their parameters.
std::vector<HTouchPresetInfo> DefaultBTouchPage();
void RegisterImgTouchFunctionItems();
// The function items of the catalogue's functions and the depth keys, as the
// UI centre's table starts with them; RegisterImgTouchFunctionItems installs
// those that no part of the program has given an item of its own.
std::vector<HFuncItem> CatalogFunctionItems();
