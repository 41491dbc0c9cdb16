#pragma once
// The anatomical M image (objects 3867 to 3870): an M trace taken along
// lines the user places anywhere on the B image. The image keeps its set of
// three sampling lines; the line controller edits a copy of it and hands
// the result back (mail 25260), and the views read the set through the
// image's face. The trace itself comes from the engine.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/application/UltraSys/Para/HFeParaTransmitter.h"
#include "zivudid/component/imaging/image/HColorModeCtrl.h"
#include "zivudid/component/imaging/image/HImg.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/component/imaging/image/HImgQueryProxy.h"

class HElement;
class HAMPseudoColor;
class HDTimeMark;

// One sampling line in millimetres of the B image's scan, x from the
// centre column of the image area (the converter's physical x less its
// model shift), so that a line stays on the scan when its window's width
// changes. A straight line (kind 1) holds its ends (upper first) and its
// centre; a curve (kind 2) holds two points and is neither sampled nor
// edited here.
class HAnatomicMMarkModel {
 public:
  static constexpr int32_t kStraight = 1, kCurve = 2;
  int32_t kind = kStraight;
  // 0 off; 1 on and being edited; 2 on, not edited.
  int32_t state = 0;
  // The line gives sampling points to the trace (solo display leaves the
  // others out).
  uint8_t included = 0;
  float length = 0;
  std::array<MarkPoint, 3> points{};

  int32_t GetKind() const { return kind; }
  int32_t PointCount() const { return kind == kCurve ? 2 : 3; }
  // Ends and centre from the two ends; the line is left off.
  void SetLine(double x0, double y0, double x1, double y1, double lineLength);
  bool IsOn() const { return state != 0; }
  // State, included and points alike (0.0001 a coordinate), lengths
  // within 0.001.
  bool Equals(const HAnatomicMMarkModel& other) const;
};

// The strips of the active lines (on and included), stacked top to bottom
// in line order in the anatomical M image: unzoomed they share 480 rows
// whatever the image's height, with a 10-row gap between two.
struct HAMStrips {
  int32_t count = 0;
  int32_t gap = 0;
  int32_t height = 0;
  // The strip index of line i, -1 when it is not active.
  int32_t index[3] = {-1, -1, -1};
  // The top row of line i's strip below the image's top, -1 when none.
  int32_t TopOf(int32_t line) const {
    return line >= 0 && line < 3 && index[line] >= 0 ? index[line] * (height + gap) : -1;
  }
};
HAMStrips AMStripsOf(const bool (&active)[3], float zoom, int32_t imageHeight);
// A line's length in millimetres: the one it keeps, else its ends' distance.
double AMLineLength(float kept, double x0, double y0, double x1, double y1);

// The set of three lines an anatomical M image owns (child 16486 of the
// image); the controller keeps a copy of its own (id 0). Mail 25126
// answers the set itself, 25260 takes another set over.
class HAnatomicMMarkModelPack : public HObject {
 public:
  static constexpr int32_t kObjectId = 16486;
  static constexpr int32_t kLines = 3;
  HAnatomicMMarkModelPack(HObject* parent, int32_t id) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HAnatomicMMarkModelPack"; }
  void OnMail(HMessage& record) override;

  HAnatomicMMarkModel& GetModel(int32_t i) { return m_models[static_cast<size_t>(i)]; }
  const HAnatomicMMarkModel& GetModel(int32_t i) const { return m_models[static_cast<size_t>(i)]; }
  void CopyFrom(const HAnatomicMMarkModelPack& other);
  bool Equals(const HAnatomicMMarkModelPack& other) const;
  void Reset();
  AnatomicMMarkInfo ToInfo() const;
  // The set from a stored record, the image told (2363). A line of a kind
  // neither straight nor curve comes back straight, as a new line.
  void RestoreFrom(const AnatomicMMarkInfo& info);
  // The change codes: the line index became the edited one (2357 + index),
  // its geometry changed (2360 + index), the whole set (2363), the B
  // image's geometry (2447).
  static constexpr int32_t kSelected = 2357, kMoved = 2360, kWholeSet = 2363, kStale = 2447;
  // The code another set taken over with (kind of change, line index) gives
  // its image: kind 0 the whole set, 1 a line selected, 2 a line moved;
  // 0 for a line index past the lines, -1 (nothing told) for another kind.
  static int32_t ChangeCode(int32_t kind, int32_t index);
  // The strips of the image this set's active lines get (AMStripsOf).
  HAMStrips Strips(float zoom, int32_t imageHeight) const;
  bool InStrip(int32_t i) const { return GetModel(i).IsOn() && GetModel(i).included != 0; }
  // The B image's geometry changed under the lines: they are to be fitted
  // again when next edited, and the image is told (kStale).
  void NotifyStale();
  // Another probe: the lines no longer belong to any scan, and are placed
  // anew when next edited.
  void DeclareUnusable() { enabled = 0; }

  // The lines have been placed on the current B image.
  uint8_t enabled = 0;
  // The B image's geometry changed since.
  uint8_t stale = 0;
  int32_t activeIndex = 0;
  uint8_t solo = 0;

 private:
  std::array<HAnatomicMMarkModel, kLines> m_models{};
};

// The colour side of an anatomical M image (local id 16505): the colour
// kind the strip shows (0 none, 1 velocity, 2 power, 3 tissue velocity,
// 4 tissue power), whether each kind may show over the strip's grey, and
// the colour and power keys' rule. The kind follows the front end's colour
// kind: with the front end's colour off, the strip shows none.
class HBeAMColorMode : public HObject {
 public:
  static constexpr int32_t kLocalId = 16505;
  static constexpr int32_t kModeMail = 25266, kModeChange = AM_COLOUR_KIND_SHOWN;
  static constexpr int32_t kFirstAvailableMail = 25267, kFirstAvailableChange = 2462;
  static constexpr int32_t kVelocityKey = HColorModeCtrl::kColourKey, kPowerKey = HColorModeCtrl::kPowerKey;
  static constexpr int32_t kBKey = 2455;
  static constexpr int32_t kModes = 4;
  explicit HBeAMColorMode(HObject* parent);
  const char* GetClassName() const override { return "HBeAMColorMode"; }
  void OnMail(HMessage& record) override;
  int32_t GetMode() const { return m_mode; }
  bool IsAvailable(int32_t mode) const { return mode == 0 || (mode >= 1 && mode <= kModes && m_available[mode - 1]); }
  // The front end's colour kind (0 turns the strip's colour off) and the
  // mode it allows.
  void SetFrontEndMode(int32_t feMode);
  // Clamped to 0..4, 0 while the front end's colour is off.
  void SetMode(int32_t mode);
  void SetAvailable(int32_t mode, bool on);
  // A key's request: answers whether the mode changed.
  bool SelectModeByKey(int32_t mailId, int32_t requested);
  void ResetToDefault();
  // The mode and switches again to the engine (an image shown anew).
  void Reapply();

 private:
  void Update();
  void Apply();
  void SendValue();
  int32_t m_mode = 0;
  int32_t m_feMode = 0;
  std::array<bool, kModes> m_available{true, true, true, true};
  // The mode's and each kind's change, announced once.
  std::array<bool, kModes + 1> m_changed{true, true, true, true, true};
};

class HAMImg;

class HAMImgQueryProxy : public HImgQueryProxy {
 public:
  explicit HAMImgQueryProxy(const HAMImg* image);
  // The time marks over the strips shown.
  bool GetTimeMark() const;
  int32_t GetProbeId() const override { return 0; }
  uint8_t GetProbeType() const override { return 0; }
  int32_t GetAcousticPower() const override { return 0; }
  const HAMImg* GetAMImage() const { return m_amImage; }

 private:
  const HAMImg* m_amImage;
};

class HAMImg : public HImg, public HFeParaReceiver {
 public:
  static constexpr int32_t kObjectId = 3867;
  // A changed line set, published by the image for its area.
  static constexpr int32_t kLinesChange = 2363;
  explicit HAMImg(HObject* parent, int32_t id = kObjectId);
  ~HAMImg() override;
  const char* GetClassName() const override { return "HAMImg"; }
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;
  int32_t GetImgType() const override { return 9; }
  void ClearDisplay() override {}
  // The engine's one AM strip takes the window of the image shown.
  void ApplyImageRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  // The strip acquires only while it is shown: a live image taken off the
  // screen holds its cine, one put on captures again. The engine's strip
  // shows with it.
  void ApplyActive(bool active) override;
  void Unfreeze() override;
  void ApplyChildParameters() override {}
  void ResetImage() override;
  // The strip's own display values (its grey maps and tint): stored,
  // drawn into the strip's display map and published.
  void SetDispParaValue(HImgParaValue* value) override;
  void StoreDispParaValue(HImgParaValue* value) override;
  void GetParaValue(HImgParaValue* value) override;
  // The B values the strip is taken under (the anatomical M channel's),
  // one, a batch or a whole record: each is held in the image's record,
  // and one that moves the B scan under the lines marks them stale.
  void SetParaValue(HImgParaValue* value) override;
  void ReceiveFeParameter(const HFeParaRecord& record) override;
  // A stored record taken over: the lines are checked against it first.
  void ApplyParaRec(const HAMImgParaRec& record);
  const HAMImgParaRec& GetParaRec() const { return m_paraRec; }
  // The tint and grey-map keys reach the strip's pseudo colour, the curve
  // dialog's mails the strip's gray map record.
  void QueryPara(HImgParaQuery* query) override;
  const HAMDispParaRec& GetDispParaRec() const { return m_dispRec; }
  // A stored display record taken over: its maps and its lines.
  void ApplyDispParaRec(const HAMDispParaRec& record);
  HAMPseudoColor* GetPseudoColor() const { return m_pseudoColor; }
  HDTimeMark* GetTimeMark() const { return m_timeMark; }

  const HAnatomicMMarkModelPack& GetLineSet() const { return *m_lines; }
  HBeAMColorMode* GetColourMode() const { return m_colourMode; }
  // The strip's vertical scale beside a B image (1 alone).
  void SetHeightScale(float scale) { m_heightScale = scale; }
  float GetHeightScale() const { return m_heightScale; }
  const HAMImgQueryProxy* GetQueryProxy() const { return m_proxy.get(); }
  // Told after the line set changed, once the views have the new set: the
  // sampling list follows the lines (null: nobody listens).
  struct LinesListener {
    void (*changed)(void* user) = nullptr;
    void* user = nullptr;
  };
  static void SetLinesListener(const LinesListener& listener);
  static const LinesListener& GetLinesListener();

 private:
  // The strip's display map from the record: the chosen grey map, through
  // the tint while it is on. The engine has one strip: the image shown
  // gives it.
  void ApplyStripMap();
  void AnnounceScanValue(const HImgParaValue& value);
  // The strip's display map as ApplyStripMap draws it, kept for the map
  // bar beside the strip (mail 25013 answers it).
  const uint32_t* StripMap();
  // A key's or the curve dialog's change of the map on the strip shown.
  void ShowEditedMap();
  // The curve dialog's and the keys' edits of the strip's gray map record
  // (the curve, the rejection stepped by the Gray Rejection key): kept by
  // the grey-map set, drawn and published.
  void EditGrayMap(HMessage& mail);
  // The lines against the B values about to be held (before they are).
  void CheckLines(const HAMImgParaFields& next);
  void CheckLinesAgainstValue(const HImgParaValue& value);
  // A value held, applied: the trace's timing values reach the engine.
  void ApplyValue(int32_t paraId);
  // The sampling list sent again (whoever listens to the lines).
  static void RefreshLines();
  HAnatomicMMarkModelPack* m_lines;
  HBeAMColorMode* m_colourMode;
  HAMPseudoColor* m_pseudoColor;
  HDTimeMark* m_timeMark;
  HAMImgParaRec m_paraRec;
  HAMDispParaRec m_dispRec;
  std::unique_ptr<HAMImgQueryProxy> m_proxy;
  float m_heightScale = 1.0f;
  std::array<uint32_t, 256> m_stripMap{};
};
