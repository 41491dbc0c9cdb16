#pragma once
// The body-mark layer (object 3057) over the image screen, its docks (one
// per image area, two body-mark slots each) and its mail front (object
// 1405). The "Body Mark" key (mail 3777) turns body-mark mode on: the mark
// the exam mode starts with is laid in the dock of the image area and its
// probe marker is edited, the encoder turning it; the key again, Exit or a
// press ends the mode. Clear takes the newest mark away, Clear All every
// one; the exam's end takes them all too.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HInputMails.h"
#include "src/kernel/HObject.h"
#include "src/kernel/HResManager.h"
#include "zivudid/component/patient/annotation/HAnnotationConverters.h"
#include "zivudid/component/patient/annotation/HCommentBoard.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"
#include "zivudid/framework/simulator/HLayer.h"

constexpr int32_t BODY_MARK_LAYER_MNG_ID = 1405;
constexpr int32_t BODYMARK_MAIL_TOGGLE = 3777;
// The mail an image keeps a slot's 88-byte block with (parameter = slot).
constexpr int32_t BODYMARK_MAIL_STORE_BLOCK = 24961;
// The image area answers a slot's block.
constexpr int32_t BODYMARK_MAIL_LOAD_BLOCK = 24962;
constexpr int32_t BODYMARK_MAIL_IS_ACTIVE = 4383;
// To the layer: the newest mark's corner (data: two 32-bit words, x then y).
constexpr int32_t BODYMARK_MAIL_LAST_POSITION = 27504;
// To the mail front: the library the browser shows (parameter 2 the next,
// 3 the one before, 9 asks the current one's id).
constexpr int32_t BODYMARK_MAIL_SELECT_LIBRARY = 3781;
// The soft keys of body-mark mode: "Library" and "Display" (shows or
// hides the marks). Both show their values: the library's name, and "On"
// or "Off", published after a change as 3782 (parameter 65, data 1 shown).
constexpr int32_t BODYMARK_FUNC_LIBRARY = 45111, BODYMARK_FUNC_DISPLAY = 45085;
constexpr int32_t BODYMARK_MAIL_SHOWN_NOTICE = 3782;

// The 84-byte record of one slot as the image keeps it, and the 4 spare
// bytes behind it in the image's 88-byte block.
struct BodyMarkRecord {
  static constexpr int32_t kBytes = 84, kBlockBytes = 88, kNameBytes = 64;
  int32_t id = -1;
  int32_t probeX = 0, probeY = 0, direction = 0, libraryId = 0;
  std::string name;  // at most 63 characters
  bool IsEmpty() const { return id == -1 && probeX == 0 && probeY == 0; }
  // Little-endian, field by field, into an 88-byte block.
  void Encode(uint8_t* block) const;
  // False for a record that is not one: a direction outside 0..23 or a
  // name without its NUL.
  bool Decode(const uint8_t* block);
};
// Hands a slot's record to the image area, which keeps it with its images.
void ReportBodyMarkToArea(int32_t areaId, const BodyMarkRecord& record, int32_t slot);
// The slot's record the image area keeps (a saved image's, once it is
// opened); empty when the area keeps none or what it keeps is no record.
BodyMarkRecord FetchBodyMarkFromArea(int32_t areaId, int32_t slot);

class HBodyMarkBrowser;
class HBodyMarkLayer;
class HCascadingMenuSpec;
class HParamToStr;
class HMouseResApplicant;
class HResourceApplicant;
class HElement;
struct HAnnotationSource;
struct HBodyMarkDrag;

// The picture of a mark dragged out of the browser: it follows the
// trackball over the whole screen, a red sign on it where it may not be
// dropped, and the next press drops it (the layer gives it to the dock
// under it).
class HFloatingBodyMark : public HGraphGroup {
 public:
  static constexpr uint32_t kColour = 0xFFFFFF, kSignColour = 0xFF0000;
  static constexpr int32_t kSignSize = 20;
  // Drawn over everything, the strip included (`parent`: the topmost
  // layer); `holder` is whoever keeps the picture, told when it goes.
  HFloatingBodyMark(HGraphObject* parent, const HBodyMarkDrag& drag, const HPointList& picture,
                    HFloatingBodyMark** holder);
  ~HFloatingBodyMark() override;
  const char* GetClassName() const override { return "HFloatingBodyMark"; }
  bool IsAccepted() const { return m_accepted; }
  bool IsDropped() const { return m_dropped; }
  // The forbidden sign while it shows (none otherwise).
  HSinglePtn* GetSign() const { return m_sign; }
  void OnMouseMove(HMessage& mail) override;
  void OnLButtonDown(HMessage& mail) override;

 private:
  void ShowSign(bool on);
  int32_t m_bodyMarkId, m_libraryId;
  HFloatingBodyMark** m_holder;
  HSinglePtn* m_sign = nullptr;  // a child
  bool m_accepted = true, m_dropped = false;
};

class HBodyMarkDock : public HGraphGroup {
 public:
  static constexpr int32_t kSlots = 2;
  static constexpr int32_t kFirstMarkId = 2641;
  HBodyMarkDock(HBodyMarkLayer* layer, int32_t areaId, int32_t positionKey, const HRect& rect,
                HBodyMarkPosiMng* positions);
  ~HBodyMarkDock() override;
  const char* GetClassName() const override { return "HBodyMarkDock"; }

  int32_t MarkCount() const;
  bool AnyMarkActive() const;
  bool AllSlotsFull() const { return MarkCount() == kSlots; }
  HBodyMarkCtrl* GetMark(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_marks[static_cast<size_t>(slot)] : nullptr;
  }
  // Relative to the dock.
  void MarkPosition(int32_t slot, int32_t& x, int32_t& y) const;
  HBodyMarkCtrl* CreateMark(int32_t slot, int32_t libraryId, int32_t bodyMarkId);
  HBodyMarkCtrl* PlaceMark(int32_t slot, int32_t libraryId, int32_t bodyMarkId);
  void StoreSlot(int32_t slot, HBodyMarkCtrl* mark);
  void DeleteMark(HBodyMarkCtrl* mark);
  void DeleteAllMarks();
  void Deselect();
  void BeginEdit(int32_t slot, bool link);
  // Takes the area's records again (a saved image opened over the area).
  void LoadRecords();
  // Lays the marks of the given records and reports them, so that the
  // area's image keeps them (the marks of the layout before, for a picture
  // that keeps none of its own).
  void TakeRecords(const std::array<BodyMarkRecord, kSlots>& records);
  // Reports both slots again: the area's image, and the images shown as one
  // with it, keep what the dock shows.
  void ReportRecords();
  // Lays the marks the records name again, each where its record puts its
  // marker; a user-drawn mark is found by its name, and one that no longer
  // exists is reported gone so that the image forgets it.
  void RestoreMarks();
  int32_t AreaId() const { return m_areaId; }
  const BodyMarkRecord& Record(int32_t slot) const { return m_records[static_cast<size_t>(slot)]; }
  void OnChildNotify(HChildMessage& record) override;
  // A dragged picture (screen rectangle) over the dock: true where it may
  // be dropped (wholly inside, over a mark it would replace or with a free
  // slot); the dock shows its green outline while a drop would add a mark.
  bool DragOver(const HRect& picture);
  // The dropped picture takes the mark it lies on, else the first free
  // slot at its place; true when a mark was laid.
  bool Drop(const HBodyMarkDrag& drag);
  bool DropHighlightShown() const { return m_dropHighlight != nullptr; }
  void EndDrag() {
    ShowDropHighlight(false);
    HideMarkHighlights();
  }
  void HideMarkHighlights();

 private:
  // Reports the slot's record to the image area, which keeps it with the
  // image.
  void Report(int32_t slot);
  HBodyMarkLayer* m_layer;
  std::array<HBodyMarkCtrl*, kSlots> m_marks{};
  int32_t m_currentSlot = 0;
  int32_t m_areaId;
  std::array<BodyMarkRecord, kSlots> m_records;
  int32_t m_positionKey;
  HBodyMarkPosiMng* m_positions;  // the layer's
  void ShowDropHighlight(bool on);
  HSinglePtn* m_dropHighlight = nullptr;  // a child
  bool m_hover = false;                   // a mark is framed under a dragged picture
};

// What the layer's commands do depends on whether body-mark mode is on:
// one state object for each answer, shared by every layer (they keep
// nothing of their own).
class HBodyMarkState {
 public:
  virtual int32_t GetStateId() const = 0;
  virtual void Toggle(HBodyMarkLayer& layer) = 0;
  virtual void TurnOff(HBodyMarkLayer& layer) = 0;
  virtual bool OnExitKey(HBodyMarkLayer& layer) = 0;
  virtual void NextLibrary(HBodyMarkLayer& layer, bool forward) = 0;

 protected:
  ~HBodyMarkState() = default;
};

class HBodyMarkStateOff : public HBodyMarkState {
 public:
  int32_t GetStateId() const override { return 0; }
  void Toggle(HBodyMarkLayer& layer) override;
  void TurnOff(HBodyMarkLayer& layer) override;
  bool OnExitKey(HBodyMarkLayer&) override { return false; }
  void NextLibrary(HBodyMarkLayer&, bool) override {}
};

class HBodyMarkStateActive : public HBodyMarkState {
 public:
  int32_t GetStateId() const override { return 1; }
  void Toggle(HBodyMarkLayer& layer) override;
  void TurnOff(HBodyMarkLayer& layer) override;
  bool OnExitKey(HBodyMarkLayer& layer) override;
  void NextLibrary(HBodyMarkLayer& layer, bool forward) override;
};

// What the body marks need of a display layout: its type (1 one image, 2
// two side by side, 3 four), the image areas (object id, screen rectangle)
// and the two link groups, areas shown as one that share a dock.
struct HBodyMarkLayout {
  int32_t type = 0;
  std::vector<std::pair<int32_t, HRect>> areas;
  std::array<std::vector<int32_t>, 2> linkGroups;
  // The type of a layout of that many image areas none of which are linked.
  static int32_t TypeOf(size_t areaCount) { return areaCount >= 3 ? 3 : areaCount == 2 ? 2 : 1; }
};

// Body-mark mode is the system's run mode while it is on: whoever ran
// before (a measurement, the comments) gives way, and losing it ends the
// mode.
class HBodyMarkLayer : public HLayer, public HRunMode {
  friend class HBodyMarkStateOff;
  friend class HBodyMarkStateActive;

 public:
  static constexpr int32_t kDocks = 4;
  // The mark laid when body-mark mode starts and the exam mode's own
  // library names none: the dog seen from its side.
  static constexpr int32_t kDefaultBodyMark = 6;
  static constexpr int32_t kRunMode = 2;
  // `control` is kept for whoever made the layer with one (none here);
  // `flags` its drawing options.
  HBodyMarkLayer(HObject* parent, int32_t id, HObject* control, int32_t flags);
  ~HBodyMarkLayer() override;
  const char* GetClassName() const override { return "HBodyMarkLayer"; }
  HObject* GetControl() const { return m_control; }
  int32_t GetFlags() const { return m_flags; }

  bool IsActive() const { return m_active; }
  HBodyMarkState& State() const;
  int32_t DockCount() const;
  int32_t MarkCount() const;
  HBodyMarkDock* GetDock(int32_t i) const { return m_docks[static_cast<size_t>(i)]; }
  // The dock over that image area, or null.
  HBodyMarkDock* DockForArea(int32_t areaId) const;
  // The same; without one, in a layout of two or four areas, a dock is made
  // over the area in the first free entry. A linked area gets none of its
  // own (its group shares the first area's).
  HBodyMarkDock* DockForArea(int32_t areaId, const HRect& area);
  void Toggle();
  void TurnOff();
  // The "Exit" key ends body-mark mode; true when it did (the key is taken).
  bool OnExitKey();
  void ClearAll();
  bool ClearIfAny();
  bool DeleteLastMark();
  // The oldest mark that is selected or edited goes; true when one went.
  bool DeleteSelectedMark();
  // Every dock records where its marks stand and how their markers point.
  void StorePositions();
  void RemoveAllDocks();
  // The marks are shown again; the docks are left as they are.
  void ResetShown();
  void ShowAll();
  void HideAll();
  // The browser shows the library at that page.
  void ShowLibrary(HBodyMarkLibDef* library, int32_t page, int32_t item);
  // The newest mark's top-left corner on the screen, (-1, -1) without one.
  void LastMarkPosition(int32_t& x, int32_t& y) const;
  void DeselectAll();
  // The image area whose dock body-mark mode makes when no layout gave
  // the layer its areas.
  void SetDefaultArea(int32_t areaId) { m_defaultArea = areaId; }
  // The exam mode whose library the mark comes from.
  void SetExamMode(int32_t exam) { m_examMode = exam; }
  int32_t GetExamMode() const { return m_examMode; }
  void SetExamCategory(int32_t category) { m_examCategory = category; }
  // The creation order of the marks on the screen.
  std::vector<int32_t>& CreationOrder() { return m_order; }
  HBodyMarkPosiMng& Positions() { return m_positions; }
  // Docks over the layout's areas, one over the whole of each link group
  // of more than one area; the first four count.
  void Relayout(const HBodyMarkLayout& layout);
  // Docks over the given areas (object id, screen rectangle), none linked.
  void Relayout(const std::vector<std::pair<int32_t, HRect>>& areas);
  // Every dock lays its area's marks again from the records the area now
  // keeps; without a dock, the single image area gets one first.
  void RestoreDocks();
  void OnMail(HMessage& record) override;
  // The strip of the library's thumbnails while body-mark mode is on.
  HBodyMarkBrowser* GetBrowser() const { return m_browser; }
  // Lays a mark picked in the browser in the target dock's first slot.
  void PlaceFromBrowser(int32_t bodyMarkId, int32_t libraryId, int32_t item);
  // The "Change" key and the "Library" soft key: the browser shows the
  // exam mode's next (or previous) library that has marks to show, round
  // at either end.
  void NextLibrary(bool forward = true);
  // The "Library" key's mail: 2 the next library, 3 the one before, 4 the
  // list's entry `data` (from 1), 9 answers the shown library's id.
  intptr_t SelectLibrary(uint16_t what, intptr_t data);
  // Whether the marks are shown; hidden, none can be laid either.
  bool MarksShown() const { return m_shown; }
  void ToggleShown();
  // What the "Display" key prints: "On" or "Off", as the marks are.
  const HBoolToStrWithValue* DisplayConverter() const { return &m_displayText; }
  // The soft keys of body-mark mode, shown while it is on.
  void ShowSoftKeys();
  void HideSoftKeys();
  // The image area being worked on (its object id), whose dock a mark goes
  // into; -1 when none is known (the first dock then).
  virtual int32_t ActiveAreaId() const { return -1; }
  // The exam mode's libraries that have marks to show, in the list's order.
  std::vector<HBodyMarkLibDef*> ShownLibraries() const;
  // The menu body-mark mode holds, naming the shown library; null while off.
  const HCascadingMenuSpec* GetMenuSpec() const { return m_menuSpec.get(); }

 private:
  void TurnOn();
  void LeaveActive();
  void StepLibrary(bool forward);
  void OpenBrowser(HBodyMarkLibDef* library, int32_t bodyMarkId);
  void CloseBrowser();
  // The menu is built anew for the library the browser shows.
  // False when the menu is kept by a stronger holder.
  bool ShowMenu();
  void HideMenu();
  // The active area's dock; `make` lets the layout make a missing one.
  HBodyMarkDock* TargetDock(bool make = true);
  // The link group holding the area, or null.
  const std::vector<int32_t>* LinkGroupOf(int32_t areaId) const;
  HBodyMarkDock* NewDock(int32_t areaId, const HRect& area);
  // The dock over the single image area when no layout gave the layer its
  // areas; false when the layout names no image area.
  bool MakeDefaultDock();
  HObject* m_control;
  int32_t m_flags;
  std::array<HBodyMarkDock*, kDocks> m_docks{};
  HBodyMarkLayout m_layout;  // the last one given: docks made later look at it
  bool m_active = false;
  int32_t m_examMode = 0;
  int32_t m_examCategory = 0;
  int32_t m_defaultArea = 0;
  std::vector<int32_t> m_order;
  HBodyMarkPosiMng m_positions;
  // While body-mark mode is on the pointer is the layer's: the screen hands
  // its presses and moves to the marks under it.
  std::unique_ptr<HMouseResApplicant> m_pointer;
  HBodyMarkBrowser* m_browser = nullptr;  // opened through the browser interface
  std::unique_ptr<HResourceApplicant> m_softKeys;
  std::unique_ptr<HMenuResApplicant> m_menuApplicant;
  std::unique_ptr<HCascadingMenuSpec> m_menuSpec;  // kept while the menu shows it
  bool m_shown = true;
  HBoolToStrWithValue m_displayText{"On", "Off"};
  void DropFloating();
  HFloatingBodyMark* m_floating = nullptr;  // a child of the system layer

 public:
  HFloatingBodyMark* GetFloating() const { return m_floating; }
};

// The layer's mail front: the system's mails for body marks reach the layer
// through it.
class HBodyMarkLayerMng : public HObject {
 public:
  HBodyMarkLayerMng(HObject* parent, int32_t id, HBodyMarkLayer* layer);
  ~HBodyMarkLayerMng() override;
  const char* GetClassName() const override { return "HBodyMarkLayerMng"; }
  HBodyMarkLayer* GetLayer() const { return m_layer; }
  // A mail of the imaging side (any sender) the layer takes as well; the
  // front knows the mail by the number its owner gives, after its own.
  void FollowMail(int32_t mailId);
  void OnMail(HMessage& record) override;
  // The shown marks' definitions as one block of the image file's data
  // set; 1 when the set took it.
  int32_t StoreBodyMarks(HElement* container);
  // The definitions an image file carries that the pools lack are added;
  // 1 when the block was read whole.
  int32_t RestoreBodyMarks(const HAnnotationSource* source);
  // The image screen's body-mark menu: a title row with `library`'s name
  // whose sub-menu offers the exam mode's other shown libraries (the
  // function carries the position "Library" selects by), then "Display".
  // No title row without a library, or for a standard one the application
  // does not offer.
  std::unique_ptr<HCascadingMenuSpec> BuildLibraryMenu(const HBodyMarkLibDef* library, int32_t unused,
                                                       const HParamToStr* displayConverter) const;

 private:
  static constexpr int32_t kMails[] = {COMMENT_MAIL_CLEAR, COMMENT_MAIL_CLEAR_ALL, COMMENT_MAIL_EXAM_CLOSING};
  static constexpr int32_t kUpdateModeKey = UPDATE_MODE_KEY_MAIL;
  HBodyMarkLayer* m_layer;  // not owned
  bool m_updateKey = false;  // subscribed to the "Update Mode" key
  std::vector<int32_t> m_followed;
};
