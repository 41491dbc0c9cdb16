#pragma once
// The body marks: the catalogue of body-mark definitions and the libraries
// that group them (standard, user-defined, one per exam mode) in their two
// process-wide pools, the probe marker's glyph, and the body-mark control
// that shows one body mark with its probe marker on an image area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/patient/annotation/HPointListPicture.h"
#include "zivudid/framework/simulator/HBitPattern.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HMultiEncoderResApplicant;

// The body-mark layer, the touch panel that shows a mark, and its mail.
constexpr int32_t BODY_MARK_LAYER_ID = 3057;
constexpr int32_t BODYMARK_TOUCH_PANEL_ID = 1360;
constexpr int32_t BODYMARK_MAIL_TOUCH_PANEL = 23890;
// Parameter of mail 23890 to the panel: the mark at the data's address goes.
constexpr int32_t BODYMARK_TOUCH_PANEL_MARK_GONE = 2;
constexpr int32_t BODYMARK_MAIL_MARKER_AT = 23904;
constexpr int32_t BODYMARK_MAIL_MARKER_MOVE = 25078;
constexpr int32_t BODYMARK_MAIL_PANEL_DIRECTION = 23905;
constexpr int32_t BODYMARK_MAIL_STATE_CHANGED = 27474;
constexpr int32_t BODYMARK_MAIL_EDIT_ENDED = 27481;
constexpr int32_t BODYMARK_MAIL_MODE_OFF = 3766;
constexpr int32_t BODYMARK_MAIL_INPUT_STARTS = 3760;
constexpr int32_t BODYMARK_MAIL_LINKED_PROBE = 3763;
constexpr int32_t BODYMARK_NOTIFY_STORE = 294;
// A mark asks its dock's rectangle, the bounds it may be carried in.
constexpr int32_t BODYMARK_NOTIFY_DOCK_RECT = 27475;
// The body-mark browser strip, and its mail that puts the pointer onto one
// of its thumbnails.
constexpr int32_t BODYMARK_BROWSER_ID = 848;
constexpr int32_t BODYMARK_BROWSER_MAIL_POINTER_IN = 27501;

namespace HBodyMarkGeometry {
constexpr int32_t kWidth = 56, kHeight = 70;
// Where a standard library puts the probe marker: a 16 x 16 marker there
// stands in the picture's middle.
constexpr int32_t kStdProbeX = (kWidth - 16) / 2, kStdProbeY = (kHeight - 16) / 2;
constexpr int32_t kProbeColour = 0xFFFF00;
// The marker while it is edited (the dialogs' title colour).
constexpr int32_t kEditingColour = 0x00A0FF;
// The frame over a mark (the colour of a mark in the second slot).
constexpr int32_t kHighlightColour = 0xC0C0C0;
// How far the marker may be pushed below its mark; further hands the
// pointer to the browser strip under the image.
constexpr int32_t kProbeOverhang = 10;
}  // namespace HBodyMarkGeometry

// Adds the one-pixel outline of the w x h rectangle at screen (x0, y0).
void AppendOutline(HSinglePtn* pattern, int32_t x0, int32_t y0, int32_t w, int32_t h);

// ------------------------------------------------------------ definitions

class HBodyMarkDef {
 public:
  HBodyMarkDef(int16_t id, bool probe, int16_t px, int16_t py, int32_t angle)
      : m_id(id), m_probe(probe), m_px(px), m_py(py), m_angle(angle) {}
  virtual ~HBodyMarkDef() = default;
  HBodyMarkDef(const HBodyMarkDef&) = delete;
  HBodyMarkDef& operator=(const HBodyMarkDef&) = delete;
  // 0 standard, 1 user-defined.
  virtual int32_t GetKind() const = 0;
  virtual const HPointList& GetPicture() = 0;

  int16_t Id() const { return m_id; }
  // Null for standard definitions.
  const char* Name() const { return m_name.empty() ? nullptr : m_name.c_str(); }
  bool HasProbe() const { return m_probe; }
  int32_t Angle() const { return m_angle; }
  void ProbePosition(int16_t& x, int16_t& y) const {
    x = m_px;
    y = m_py;
  }
  void SetProbe(bool on) { m_probe = on; }
  void SetAngle(int8_t angle) { m_angle = angle; }
  void SetProbePosition(int16_t x, int16_t y) {
    m_px = x;
    m_py = y;
  }
  int32_t PictureWidth() { return HPointListPicture::Width(GetPicture()); }
  int32_t PictureHeight() { return HPointListPicture::Height(GetPicture()); }
  int32_t PicturePointCount() { return HPointListPicture::Count(GetPicture()); }

 protected:
  int16_t m_id;
  std::string m_name;
  bool m_probe;
  int16_t m_px, m_py;
  int32_t m_angle;
};

class HBodyMarkDefStd : public HBodyMarkDef {
 public:
  HBodyMarkDefStd(int16_t id, const char* picture, const char* smallPicture)
      : HBodyMarkDef(id, true, 28, 35, 6), m_file(picture), m_smallFile(smallPicture) {}
  int32_t GetKind() const override { return 0; }
  // Loaded from the body-mark folder on first use; the built-in placeholder
  // when the file cannot be read.
  const HPointList& GetPicture() override;
  const char* PictureFile() const { return m_file; }
  const char* SmallPictureFile() const { return m_smallFile; }

 private:
  HPointList m_cache;
  const char* m_file;
  const char* m_smallFile;
};

class HBodyMarkDefCustom : public HBodyMarkDef {
 public:
  // Without a name (null or empty) a new unique one is made.
  HBodyMarkDefCustom(int16_t id, bool probe, int16_t px, int16_t py, int32_t angle, const HPointList& picture,
                     const char* name);
  int32_t GetKind() const override { return 1; }
  const HPointList& GetPicture() override { return m_picture; }
  void SetPicture(const HPointList& picture) { m_picture = picture; }

 private:
  HPointList m_picture;
};

// A name no other machine makes: "2.25." and a random 128-bit number.
std::string MakeBodyMarkUniqueName();

// The built-in pictures.
const HPointList& BodyMarkPlaceholderPicture();  // 56 x 70
const HPointList& ProbeMarkerPicture();          // 16 x 16, 51 points
const HPointList& LargeProbeMarkerPicture();     // the same points on 64 x 64

// Puts a picture's points into a pattern with the picture's top-left corner
// at the screen point (left, top).
void AppendPicturePoints(HSinglePtn* pattern, const HPointList& picture, int32_t left, int32_t top);

// The body-mark folder (setting "BMKDATAPATH_VET").
std::string BodyMarkFolder();

// -------------------------------------------------------------- libraries

struct BodyMarkRefInLib {
  int32_t id = 0;
  int16_t x = 0, y = 0;
  int32_t angle = 0;
};

class HBodyMarkLibDef {
 public:
  explicit HBodyMarkLibDef(int32_t id) : m_id(id) {}
  virtual ~HBodyMarkLibDef() = default;
  HBodyMarkLibDef(const HBodyMarkLibDef&) = delete;
  HBodyMarkLibDef& operator=(const HBodyMarkLibDef&) = delete;
  virtual std::string GetName() const;
  // The name as shown, held by the language table or the library (menus
  // keep the pointer while they are up).
  const char* ShownName() const;
  // 0 standard, 1 user-defined, 2 an exam mode's own.
  virtual int32_t GetKind() const = 0;

  int32_t Id() const { return m_id; }
  void SetName(const char* name) { m_name = name ? name : ""; }
  void AddDef(HBodyMarkDef* def, int16_t index, bool appendVisible);
  void AddDefAt(HBodyMarkDef* def, int16_t x, int16_t y, int32_t angle, int16_t index);
  void RemoveDef(const HBodyMarkDef* def);
  bool Contains(const HBodyMarkDef* def) const { return def && ContainsId(def->Id()); }
  bool ContainsId(int32_t id) const;
  HBodyMarkDef* FindDef(int32_t id) const;
  int32_t RefCount() const { return static_cast<int32_t>(m_refs.size()); }
  BodyMarkRefInLib GetRef(int32_t i) const { return m_refs[static_cast<size_t>(i)]; }
  HBodyMarkDef* GetDef(int32_t i) const;
  int32_t RefAngle(int32_t id) const;
  void RefPosition(int32_t id, int16_t& x, int16_t& y) const;
  void RebuildVisible();
  int32_t VisibleCount();
  HBodyMarkDef* GetVisibleDef(int32_t i) const;
  void EnsureVisible() {
    if (!m_built) RebuildVisible();
  }
  void Clear();

 protected:
  int32_t m_id;
  std::string m_name;
  std::vector<BodyMarkRefInLib> m_refs;
  std::vector<int32_t> m_visible;
  bool m_built = false;

 private:
  void Insert(const BodyMarkRefInLib& ref, int16_t index);
};

class HBodyMarkLibDefStd : public HBodyMarkLibDef {
 public:
  HBodyMarkLibDefStd(int32_t id, const char* name) : HBodyMarkLibDef(id) { SetName(name); }
  int32_t GetKind() const override { return 0; }
};

class HBodyMarkLibDefCustom : public HBodyMarkLibDef {
 public:
  explicit HBodyMarkLibDefCustom(int32_t id);
  int32_t GetKind() const override { return 1; }
};

class HBodyMarkLibDefDefault : public HBodyMarkLibDef {
 public:
  HBodyMarkLibDefDefault(int32_t id, const char* name, int32_t defaultId) : HBodyMarkLibDef(id), m_default(defaultId) {
    SetName(name);
  }
  int32_t GetKind() const override { return 2; }
  // Stored as given, not translated.
  std::string GetName() const override { return m_name; }
  int32_t DefaultBodyMarkId() const { return m_default; }
  void SetDefaultBodyMarkId(int32_t id) { m_default = id; }

 private:
  int32_t m_default;
};

// ------------------------------------------------------------------ pools

class HBodyMarkDefPool {
 public:
  static constexpr int16_t kFirstCustomId = 10002;
  // The last id the system may give a user-defined definition.
  static constexpr int32_t kLastCustomId = 32766;
  static HBodyMarkDefPool& Instance();
  static void Destroy();

  void Add(std::unique_ptr<HBodyMarkDef> def);
  HBodyMarkDef* Find(int32_t id) const;
  int32_t FindCustomIdByName(const char* name) const;
  // The largest of 10001 and every id, plus 1; -1 when that would pass the
  // last id a 16-bit identifier holds.
  int32_t NextCustomId() const;
  int32_t Count() const { return static_cast<int32_t>(m_defs.size()); }
  HBodyMarkDef* At(int32_t i) const { return m_defs[static_cast<size_t>(i)].get(); }
  void Remove(const HBodyMarkDef* def);

 private:
  HBodyMarkDefPool();
  std::vector<std::unique_ptr<HBodyMarkDef>> m_defs;
  int16_t m_highestCustom = 10001;
};

// The standard body-mark library of an application category, and whether a
// library id is one of those; 1006 where the category has none.
int32_t BodyMarkLibraryOfCategory(int32_t category);
// A library of the category table counts when its category is among the
// system's application categories; any other id never does.
bool IsBodyMarkLibraryAvailable(int32_t libraryId);
// Whether a standard library that counts holds the definition; a
// definition found only in a user's library is not.
bool IsBodyMarkDefinitionAvailable(const HBodyMarkDef* def);
// The system's application categories, asked of the source (all ten when
// none is set) when first needed and whenever a page fills them again.
using BodyMarkCategorySource = std::vector<int32_t> (*)();
void SetBodyMarkCategorySource(BodyMarkCategorySource source);
void RefillBodyMarkCategories();

class HBodyMarkLibPool {
 public:
  static constexpr int32_t kUserLibraryId = 2000;
  static constexpr int32_t kExamEntries = 50;
  static HBodyMarkLibPool& Instance();
  static void Destroy();

  HBodyMarkLibDef* Find(int32_t id) const;
  // The library itself, or 1006 for an id that names none (1010, 1012 and
  // 1015 of the category table).
  HBodyMarkLibDef* FindShown(int32_t libraryId) const;
  int32_t Count() const { return static_cast<int32_t>(m_libs.size()); }
  HBodyMarkLibDef* At(int32_t i) const { return m_libs[static_cast<size_t>(i)].get(); }
  HBodyMarkLibDef* GetOrCreateDefaultLib(int32_t id, int32_t defaultBodyMarkId);
  HBodyMarkLibDef* GetOrCreateExamLib(int32_t exam, const char* name, int32_t defaultBodyMarkId);
  void SetExamLib(int32_t libId, int32_t exam);
  // The exam mode's own library id, 0 when none is recorded.
  int32_t ExamLibId(int32_t exam) const;
  // Takes the library out of the pool and hands it to the caller.
  std::unique_ptr<HBodyMarkLibDef> Remove(const HBodyMarkLibDef* lib);

 private:
  HBodyMarkLibPool();
  // The list grows as libraries come; there is no fixed room to run out of.
  std::vector<std::unique_ptr<HBodyMarkLibDef>> m_libs;
  struct ExamEntry {
    int32_t exam = 0, lib = 0;
  };
  ExamEntry m_exam[kExamEntries];
};

// A short-lived list of libraries for one picker.
class HBodyMarkLibList {
 public:
  static HBodyMarkLibList ForExam(int32_t exam, bool nonEmptyOnly);
  // The same without the standard libraries the system does not offer.
  static HBodyMarkLibList ForExamShown(int32_t exam, bool nonEmptyOnly);
  static HBodyMarkLibList ByKind(int32_t kind, bool nonEmptyOnly);
  bool Next() { return ++m_cursor < Count(); }
  bool Prev() {
    m_cursor = m_cursor <= 0 ? Count() - 1 : m_cursor - 1;
    return true;
  }
  HBodyMarkLibDef* Current() {
    if (m_cursor >= Count() || m_cursor < 0) m_cursor = 0;
    return m_libs.empty() ? nullptr : m_libs[static_cast<size_t>(m_cursor)];
  }
  HBodyMarkLibDef* First() const;
  HBodyMarkLibDef* At(int32_t i) const {
    if (m_libs.empty()) return nullptr;
    return m_libs[static_cast<size_t>(i >= 0 && i < Count() ? i : 0)];
  }
  int32_t Count() const { return static_cast<int32_t>(m_libs.size()); }

 private:
  static HBodyMarkLibList ForExam(int32_t exam, bool nonEmptyOnly, bool shownOnly);
  std::vector<HBodyMarkLibDef*> m_libs;  // not owned; entries may be null
  int32_t m_cursor = -1;
};

// The probe marker at one direction (0..23, steps of 15 degrees).
class HBodyMarkProbeGlyph {
 public:
  static HBodyMarkProbeGlyph Create(int32_t direction);
  // Drawn from the 64 x 64 picture and enlarged four times, for the touch
  // panel.
  static HBodyMarkProbeGlyph CreateLarge(int32_t direction);
  const HPointList& Picture() const { return m_picture; }
  // What the marker was turned from: the folder's "stdef.bmp", or the
  // built-in picture when that cannot be read.
  const HPointList& SourcePicture() const { return m_source; }
  int32_t Direction() const { return m_direction; }

 private:
  HPointList m_picture;
  HPointList m_source;
  int32_t m_direction = 0;
};

// --------------------------------------------------------------- controls

// The probe marker: the glyph of its direction as a bit pattern in one
// colour. A move mail (25078, data dy << 16 | dx) moves it by that much.
class HBodyMarkProbeCtrl : public HSinglePtn {
 public:
  // `large` draws the touch panel's enlarged glyph.
  HBodyMarkProbeCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t direction, bool large = true);
  const char* GetClassName() const override { return "HBodyMarkProbeCtrl"; }
  void OnMail(HMessage& record) override;
  void SetDirection(int32_t direction);
  // The touch panel's copy: only a changed direction rebuilds it.
  void SetPanelDirection(int32_t direction) {
    if (direction != m_direction) SetDirection(direction);
  }
  int32_t GetDirection() const { return m_direction; }
  // While its mark is edited the trackball carries the marker inside the
  // mark's rectangle (screen coordinates); a press, or the multifunction
  // control's press (published mail 58), puts it down.
  void BeginDrag(const HRect& limit);
  void EndDrag();
  bool IsDragging() const { return m_dragging; }
  void OnLButtonDown(HMessage& mail) override;
  // The step (mx, my) that moving the marker's rectangle by (dx, dy) takes
  // inside its mark's: sideways only when narrower, up and down only when
  // lower, and below the mark by at most the overhang. True when the move
  // pushed past that and the pointer should go to the browser.
  static bool ClampDrag(const HRect& probe, const HRect& mark, int32_t dx, int32_t dy, int32_t& mx, int32_t& my);

 private:
  void Build();
  // Ends the carrying and lets the mark store where the marker lies.
  void PutDown();
  bool m_dragging = false;
  int32_t m_direction;
  bool m_large;
};

class HBodyMarkCtrl;

class HBodyMarkCtrlState {
 public:
  virtual ~HBodyMarkCtrlState() = default;
  virtual void OnEnter(HBodyMarkCtrl&) {}
  virtual void OnExit(HBodyMarkCtrl&) {}
  virtual int32_t GetStateId() const = 0;
  virtual bool CanEnter(HBodyMarkCtrl&) { return true; }
  virtual void Deactivate(HBodyMarkCtrl&) {}
  virtual void OnBroadcast(HBodyMarkCtrl& c, HMessage& m);
  virtual void OnMail(HBodyMarkCtrl& c, HMessage& m);
  virtual void OnChildNotify(HBodyMarkCtrl& c, HChildMessage& m);
  virtual void OnLButtonDown(HBodyMarkCtrl&) {}
  virtual void OnMouseMove(HBodyMarkCtrl& c, HMessage& m);
  virtual void OnDoubleClick(HBodyMarkCtrl&) {}
  // A finger on the touch screen: down, moved, lifted.
  virtual void OnTouchDown(HBodyMarkCtrl&) {}
  virtual void OnTouchMove(HBodyMarkCtrl& c, HMessage& m);
  virtual void OnTouchUp(HBodyMarkCtrl&) {}
};

// One body mark on an image area: the pictogram of a definition and, when
// the definition has one, the probe marker on top of it. The encoder turns
// the marker in steps of 15 degrees. A click selects the mark; the pointer
// moved then carries it inside its dock until the next click puts it down
// and the dock keeps its new place.
class HBodyMarkCtrl : public HGraphGroup {
 public:
  // A face without a body mark of its own, for whoever only asks what a
  // body mark shows.
  HBodyMarkCtrl(HObject* parent, int32_t id);
  HBodyMarkCtrl(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t libraryId, HBodyMarkDef* def);
  ~HBodyMarkCtrl() override;
  const char* GetClassName() const override { return "HBodyMarkCtrl"; }

  // What the touch panel asks: screen positions of the mark and its probe.
  virtual bool IsBodyMarkVisible() const { return m_def != nullptr && IsShown(); }
  virtual void GetBodyMarkPosition(int32_t& x, int32_t& y) const;
  virtual void GetProbePosition(int32_t& x, int32_t& y) const;
  virtual int32_t GetProbeDirection() const;

  void BeginEdit(bool link);
  void SetDirection(int32_t d);
  void RotateProbe(int32_t steps);
  // Relative to the control.
  void SetProbePosition(int32_t x, int32_t y);
  bool HasProbe() const { return m_probe != nullptr; }
  int32_t GetStateId() const { return m_state->GetStateId(); }
  // The frame over the whole mark, made on first use.
  void ShowHighlight();
  void HideHighlight();
  void DeleteHighlight();
  bool HighlightShown() const { return m_highlightOn; }
  int16_t BodyMarkId() const { return m_bodyMarkId; }
  int16_t LibraryId() const { return m_libraryId; }
  // The definition's name as it was when the mark was made.
  const std::string& Name() const { return m_name; }
  HBodyMarkProbeCtrl* GetProbe() const { return m_probe; }
  HSinglePtn* GetPicture() const { return m_picture; }
  void SetPictureColor(uint32_t colour);
  void Deactivate() { m_state->Deactivate(*this); }

  void OnBroadcast(HMessage& record) override;
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  void OnLButtonDown(HMessage& mail) override;
  void OnLButtonExtra(HMessage& mail) override;
  void OnMouseMove(HMessage& mail) override;
  // A touch carries the mark as the pointer does; the touch panel shows it.
  void OnTouchDown(HMessage& mail) override;
  void OnTouchMove(HMessage& mail) override;
  void OnPointerUp(HMessage& mail) override;
  // Whether the last press came from the touch screen.
  bool TouchPressed() const { return m_touch; }
  // The pointer manager's word to the previous holder of the pointer.
  void DelegateCallA(intptr_t other, intptr_t ownTag, intptr_t otherTag) override;
  // The pointer passed from the carried mark to `newHolder`.
  void OnMouseResLost(const HObject* newHolder);
  // Where the last press on the mark was (screen coordinates).
  int16_t PressX() const { return m_pressX; }
  int16_t PressY() const { return m_pressY; }

  // The state machine's own steps.
  void ChangeState(std::unique_ptr<HBodyMarkCtrlState> next);
  bool ApplyForInput();
  void ReleaseInput();
  bool Linked() const { return m_link; }
  void SetLinked(bool on) { m_link = on; }

 private:
  void MakePicture(HBodyMarkDef* def);
  HBodyMarkDef* m_def = nullptr;
  bool m_link = false;
  bool m_touch = false;
  HSinglePtn* m_picture = nullptr;
  HBodyMarkProbeCtrl* m_probe = nullptr;
  HSinglePtn* m_highlight = nullptr;  // a child
  bool m_highlightOn = false;
  std::unique_ptr<HBodyMarkCtrlState> m_state;
  int16_t m_bodyMarkId = -1;
  int16_t m_libraryId = 0;
  std::string m_name;
  std::unique_ptr<HMultiEncoderResApplicant> m_encoder;
  int16_t m_pressX = 0, m_pressY = 0;
};
