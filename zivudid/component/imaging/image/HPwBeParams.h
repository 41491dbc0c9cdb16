#pragma once
// The spectral images' back-end parameters: the spectrum's display values
// (trace switches and settings, invert, base line, gain, compression,
// sound) and its colour map. The PW image holds them twice, once for
// ordinary PW and once for tissue Zivudid, of which the set of the current
// mode reaches the engine; the CW image holds one parameter per value. Both
// keep the correction angle alike and a time-mark switch. They are children
// of the image: the image hands them its mails and they report their values
// to it (child notification 4024 to store, apply and publish; 4059 to store
// only). Application thread only.
#include <array>
#include <cstdint>
#include <functional>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/image/HBeParameter.h"
#include "zivudid/component/imaging/image/HBPseudoColor.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingMails.h"

struct HImgParaValue;

// The tint maps a spectrum's colour map chooses from, as the colour-map
// store of the program gives them for an exam-mode key: how many there are,
// and the 256 colours of map index (1 up). The program installs them; with
// none installed a spectrum stays grey.
struct HSpectrumTints {
  int32_t (*count)(int32_t examKey);
  bool (*table)(int32_t examKey, int32_t index, uint32_t* out256);
};
void SetSpectrumTints(const HSpectrumTints* tints);
const HSpectrumTints* GetSpectrumTints();
// The colour flow maps of a store type (velocity 0, TVI 1, power 2, TEI 5)
// for an exam-mode key: how many, and map index (1 up) as the first line of
// its 256 colours (0x00RRGGBB, the store's order: flow towards the probe
// from entry 0, away from entry 255, both slow to fast) and its shown name
// (NUL-padded). The program installs them; with none installed a colour
// image keeps its built-in maps.
struct HColourFlowMaps {
  static constexpr int32_t kNameBytes = 10;
  int32_t (*count)(int32_t examKey, int32_t type);
  bool (*map)(int32_t examKey, int32_t type, int32_t index, uint32_t* line256, char* name);
};
void SetColourFlowMaps(const HColourFlowMaps* maps);
const HColourFlowMaps* GetColourFlowMaps();
// The colour keys' flow maps of an image that shows flow (the B picture,
// the colour M trace): per colour kind (0 velocity, 1 power, 2 TVI, 3 TEI)
// the map chosen from the store, whether it is inverted and, for the
// velocity kinds, where its base line stands (the power kinds' stays in the
// middle: they have none).
namespace HColourMapKeys {
constexpr int32_t kKinds = 4;
struct Kind {
  int32_t indexMail, stateId, storeType, invertMail, invertTarget;
  int32_t baseLineMail, baseLineTarget;
  // The image kind the preset holds the kind's selection under.
  int32_t presetKind;
  // The function items of the kind's invert and base-line keys.
  int32_t invertItem, baseLineItem;
};
const Kind& KindOf(int32_t kind);
// The kind whose base line the mail moves; -1 for another mail.
int32_t BaseLineKind(int32_t mailId);
// Where a kind's flow is parted: its state's base line, or the middle for a
// kind without one.
int32_t BaseLineOf(int32_t kind, const HColorMapState& state);
// The map of the current kind (IMG_MAIL_COLOUR_MAP) or a kind's own index
// mail.
bool IsMapMail(int32_t mailId);
// The kind whose invert switch the mail is; -1 for another mail.
int32_t InvertKind(int32_t mailId);
// A map key steps the map of its kind (the current one for the common
// mail, which is answered as that kind's own) round the store's maps of the
// exam; without maps it changes nothing. The kind whose map changed, or -1.
int32_t StepMap(HMessage& mail, HColorMapState states[kKinds], int32_t currentKind, int32_t examKey);
// A kind's selection as the image preset gives it: its map (kept to the
// store's maps of the exam), its inversion and, for a kind that has one,
// its base line (kept to 0..16). What the preset does not name starts as a
// new state does: the first map, not inverted, the base line in the middle.
HColorMapState PresetState(HObject& owner, int32_t kind, int32_t examKey);
// Every kind's selection as the preset gives it, each handed to announce as
// the value of the kind's state id.
void ResetToPreset(HObject& owner, HColorMapState states[kKinds], const std::function<void(HImgParaValue&)>& announce);
// An invert key turns its kind's map over or back; true when it changed.
bool Invert(HMessage& mail, HColorMapState& state, int32_t kind);
// The kind's invert and base-line items as the style of its map (by the
// map's shown name) offers them, told to the UI centre.
void UpdateMapFunctionItems(HObject& sender, int32_t kind, const char* name);
// The palette a kind's flow is shown through: the store's map as the state
// chooses it (then its name, kNameBytes, when name is given), else the
// authored one; inverted as the state says. True when the store had it.
bool Palette(int32_t examKey, int32_t kind, const HColorMapState& state, bool power, std::array<uint32_t, 256>& palette,
             char* name);
}  // namespace HColourMapKeys
// The exam-mode key the colour-map store chooses its maps by.
int32_t QueryExamKey(HObject& asker);
// The image preset's value of a mail id for an image kind; found stays 0
// when the preset names none.
intptr_t QueryImagePreset(HObject& owner, int32_t mailId, int32_t kind, int32_t& found);
// A child's value to its image: note 4024 stores, applies and publishes it,
// 4059 only stores it.
void ReportToImage(HObject& child, int32_t note, int32_t target, intptr_t value);

// A spectrum's colour map: a tint chosen by index, on or off; off (or with
// no tint to be had) the spectrum is grey. Applied, its 256 colours go into
// the engine's record of the image's kind.
class HDPseudoColor : public HObject {
 public:
  struct Ids {
    int32_t localId;
    int32_t indexMail, indexTarget;
    int32_t switchMail, switchTarget;
    // The spectrum's grey maps, which the map draws the levels through.
    const HPostProcMode* grayMaps;
    constexpr bool IsMail(int32_t mailId) const {
      return mailId == indexMail || mailId == switchMail || grayMaps->TakesMail(mailId);
    }
  };
  static constexpr Ids kCw{16440, 24994, 2269, 25030, 2304, &kCwPostProcMode};
  static constexpr Ids kPw{16490, 24994, 2269, 25030, 2304, &kPwPostProcMode};
  static constexpr Ids kTissue{16491, 25162, 2423, 25163, 2422, &kTVDPostProcMode};
  static constexpr int32_t kCurrentMapMail = IMG_MAIL_CURRENT_MAP;
  // The kind is the image's: 2 PW, 3 CW.
  HDPseudoColor(HObject* parent, const Ids& ids, int32_t kind);
  const char* GetClassName() const override;
  bool IsOwnMail(int32_t mailId) const { return m_ids.IsMail(mailId); }
  // The index mail, the switch mail, and 25013 (taken as the index's).
  void OnMail(HMessage& record) override;
  void ResetToDefault();
  void Apply();
  // A stored selection: taken as it comes, announced and applied.
  void SetSelection(int32_t index, bool on);
  // What a stored image's display record holds of the map: the tint and
  // the grey map shown with its edits. Taken, announced and applied.
  using Stored = HStoredPostMaps;
  void TakeStored(const Stored& stored);
  // The 256 colours as applied: each level through the shown grey map
  // (remapped and rejected), then the tint's colour when on and a tint is
  // had, else its grey.
  void BuildTable(uint32_t* out256);
  int32_t GetIndex() const { return m_index; }
  bool IsOn() const { return m_on != 0; }
  HPostProcess* GetGrayMaps() const { return m_grayMaps; }

 private:
  int32_t ExamKey();
  int32_t MaximumIndex();
  void Report(int32_t note);
  Ids m_ids;
  int32_t m_kind;
  HPostProcess* m_grayMaps;
  int32_t m_index = 0;
  uint8_t m_on = 0;
};

class HBePwTDIMode : public HObject {
 public:
  static constexpr int32_t kLocalId = 16489;
  static constexpr int32_t kModeMail = 25160, kModeTarget = 2397;
  static constexpr int32_t kInvertBaseLineMail = 25194;
  enum Pair : int32_t {
    TRACE_MAX,
    TRACE_AVG,
    INVERT,
    TRACE_RANGE,
    TRACE_THRESHOLD,
    TRACE_SMOOTH,
    AUTO_CALC,
    BASE_LINE,
    GAIN,
    COMPRESS,
    AUDIO_VOLUME,
    AUDIO_SWITCH,
    PAIRS
  };
  static constexpr int32_t kOrdinary = 0, kTissue = 1;

  explicit HBePwTDIMode(HObject* image);
  const char* GetClassName() const override { return "HBePwTDIMode"; }
  // Whether a mail id is one of the values' (either set), the mode's or the
  // base-line inversion.
  static bool IsOwnMail(int32_t mailId);
  void OnMail(HMessage& record) override;
  void OnChildNotify(HChildMessage& record) override;

  // The image's tissue switch: the mode becomes 1 only where the front end
  // offers tissue Zivudid.
  void SetTdiMode(int32_t mode, bool available);
  void ResetToDefault();
  // Every value of both sets again, as after a reset, without asking the
  // presets (a restored image).
  void RestoreSilently();
  // A stored image's values, asked by their mail ids (gains as the
  // percentages they are stored as): the pairs that differ are taken, every
  // value of the current set reaches the engine, the taken ones are
  // announced.
  using RecordQuery = std::function<bool(int32_t mailId, intptr_t& value)>;
  void LoadFromRecord(const RecordQuery& query);

  int32_t GetMode() const { return m_mode; }
  // The colour map of a mode (ordinary or tissue).
  HDPseudoColor* GetColorMap(int32_t mode) const { return m_maps[mode == kTissue ? 1 : 0]; }
  int32_t Value(int32_t pair, int32_t set) const { return m_values[pair][set]; }
  int32_t Current(int32_t pair) const { return m_values[pair][m_mode]; }
  // The gain index as the percentage it is announced and stored as.
  static int32_t GainPercent(int32_t index);
  // The first index whose percentage is p, else the lowest index.
  static int32_t GainIndexOf(int32_t percent);

 private:
  void Apply();
  void SendValue();
  void Update();
  void StoreValueSilently();
  void Report(int32_t note, int32_t target, int32_t value);
  int32_t Announced(int32_t pair, int32_t set) const;
  void SetAllFlags(bool on);
  HDPseudoColor* MapOfMail(int32_t mailId) const;

  int32_t m_mode = kOrdinary;
  int32_t m_values[PAIRS][2] = {};
  bool m_modeChanged = false;
  bool m_changed[PAIRS] = {};
  bool m_mapChanged = false;
  HDPseudoColor* m_maps[2];
};

// One display value of the CW image, a parameter of its own: the value
// rows are the PW pairs' (their ordinary mails and announcements), applied
// through the setter of the image's kind.
class HDSpecValue : public HObject {
 public:
  HDSpecValue(HObject* image, int32_t pair);
  const char* GetClassName() const override;
  int32_t MailId() const;
  // The base-line inversion (25194) too for the base line.
  bool IsOwnMail(int32_t mailId) const;
  void OnMail(HMessage& record) override;
  void ResetToDefault();
  void SetValue(int32_t value);
  void Apply();
  // A stored image's value (a gain as its percentage): a value the
  // parameter already has is applied again.
  void TakeStored(int32_t stored);
  int32_t GetValue() const { return m_value; }
  int32_t GetPair() const { return m_pair; }

 private:
  void Report(int32_t note);
  int32_t Kind();
  int32_t m_pair;
  int32_t m_value = 0;
};

// The Zivudid correction angle (-80 to 80 degrees, the keys stepping
// round). Quick angle (mail 25069) jumps between -60, 0 and 60; every new
// angle goes to the other spectral image too, so both keep one angle.
class HDAngle : public HBeIntParameter {
 public:
  static constexpr int32_t kLocalId = 16435;
  static constexpr int32_t kMailId = SPECTRAL_ANGLE_MAIL, kTargetMailId = 2264, kQuickMail = 25069;
  static constexpr int32_t kMaximum = 80, kMinimum = -80;
  HDAngle(HObject* image, int32_t otherImage)
      : HBeIntParameter(image, kLocalId, kMailId, kTargetMailId, kMaximum, kMinimum, 1, true),
        m_otherImage(otherImage) {}
  const char* GetClassName() const override { return "HDAngle"; }
  bool IsOwnMail(int32_t mailId) const override { return mailId == kMailId || mailId == kQuickMail; }
  void OnMail(HMessage& record) override;
  void SendValue() override;
  // An angle from outside the keys (a stored image's) is held at the
  // limits, not stepped round.
  void SetValue(int32_t angle);
  // Quick angle up (op 2) and down (op 3) from a.
  static int32_t QuickUp(int32_t a);
  static int32_t QuickDown(int32_t a);

 protected:
  // An angle the preset does not name is none: 0, not the lowest.
  int32_t GetDefaultValue() override;

 private:
  int32_t m_otherImage;
};

// The time marks over a time-line strip (the spectrum's, the M trace's, the
// anatomical M strip's): on or off, only announced; the strip's axis draws
// them.
class HDTimeMark : public HBeBoolParameter {
 public:
  struct Ids {
    int32_t localId, mailId, targetMailId;
    const char* className;
  };
  static constexpr Ids kSpectral{16434, 25003, 2278, "HDTimeMark"};
  static constexpr Ids kM{16425, 24977, 2246, "HMTimeMark"};
  static constexpr Ids kAM{16485, 25124, 2356, "HAMTimeMark"};
  static constexpr int32_t kLocalId = kSpectral.localId;
  static constexpr int32_t kMailId = kSpectral.mailId, kTargetMailId = kSpectral.targetMailId;
  explicit HDTimeMark(HObject* image, const Ids& ids = kSpectral)
      : HBeBoolParameter(image, ids.localId, ids.mailId, ids.targetMailId), m_className(ids.className) {}
  const char* GetClassName() const override { return m_className; }

 private:
  const char* m_className;
};
