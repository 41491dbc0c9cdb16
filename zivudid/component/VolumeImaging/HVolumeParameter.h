#pragma once
// The adjustable values of the volume screens as parameter objects of the
// object tree: a value changed only through its numbered mail or a direct
// set, compared before it is taken, handed to the engine side by Apply,
// reported to the owner (child notification 4024 with {publish mail,
// channel, value}) and published under its publish mail. Record values are
// compared field by field and answered by address; int values clamp (or
// wrap) and step.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/framework/simulator/HRegion.h"

namespace VolumeParaOp {
constexpr uint8_t kStepUp = 0, kStepDown = 1, kStepUpBy = 2, kStepDownBy = 3, kSet = 4, kQuery = 9;
constexpr uint8_t kRestoreDefault = 69, kApply = 81, kMaximum = 76, kMinimum = 77, kStep = 78;
constexpr uint8_t kDefaultQuery = 24;
constexpr uint16_t kChanged = 65;
// Bool values: 6 clears, 7 sets, 8 toggles (as 0 to 3 do).
constexpr uint8_t kClear = 6, kSetOn = 7, kToggle = 8;
// A list: op 37 the allowed values, op 82 all values (a count, then the
// values, 32-bit each).
constexpr uint8_t kAllowedList = 37, kValueList = 82;
}  // namespace VolumeParaOp

// The value records of the render parameters: the rendered scene's size and
// level, and a point in the volume.
struct IVolumeSceneModelInterface {
  struct HSceneRenderWidesweep {
    int32_t width = 320;
    int32_t height = 240;
    int32_t level = 0;
    bool operator==(const HSceneRenderWidesweep&) const = default;
  };
};
template <typename T>
struct H3DCoordinate {
  T x{};
  T y{};
  T z{};
  // Neither greater nor less in each coordinate.
  bool operator==(const H3DCoordinate& o) const {
    return !(x < o.x || x > o.x || y < o.y || y > o.y || z < o.z || z > o.z);
  }
};

// When a set value counts as the held one: equal records, and for a
// rectangle also two empty ones whatever their corners.
template <typename T>
struct HVolumeSameValue {
  static bool Same(const T& a, const T& b) { return a == b; }
};
template <>
struct HVolumeSameValue<HRect> {
  static bool Same(const HRect& a, const HRect& b) { return a == b || (a.IsEmpty() && b.IsEmpty()); }
};

// The imaging system's change batch, which a record value's change joins
// (the parameter's object, its publish mail and mail parameter, and the
// value's bytes). The imaging tree installs it; without one nothing is
// recorded.
using HVolumeChangeRecorder = void (*)(int32_t sender, int32_t mail, uint16_t param, const void* value,
                                       int32_t bytes);
void SetVolumeChangeRecorder(HVolumeChangeRecorder recorder);

// The child notifications to the owner (a value changed; a value to store
// without publishing it; which of the owner's preset values an int or on/off
// default means, answered as the preset query's high byte) and the image
// preset proxy, which may hold a stored default: numbers the parameter
// system shares with its owners.
struct HVolumeParaPeers {
  int32_t changed, stored, presetProxy, presetChannel;
};
inline constexpr HVolumeParaPeers kVolumeParaPeers{4024, 4059, 3563, 4010};

// The three words a change notice carries.
struct HVolumeParaNotice {
  intptr_t publishMail;
  intptr_t channel;
  intptr_t value;
};

// Shared by the value kinds: the ids, the channel and the notices.
class HVolumeParaBase : public HObject {
 public:
  HVolumeParaBase(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, uint8_t channel);
  const char* GetClassName() const override { return "HVolumeBeParameter"; }
  int32_t ParaMail() const { return m_paraMail; }
  int32_t PublishMailId() const { return m_publishMail; }
  uint8_t Channel() const { return m_channel; }
  bool IsOwnMail(int32_t mail) const { return mail == m_paraMail; }
  virtual void Apply() {}
  virtual void RestoreDefault() = 0;

 protected:
  // The owner's notice (4024, only with a publish mail) and the
  // publication, with the value word given.
  void NotifyChange(intptr_t value, bool publish);
  void SendValue(intptr_t value);
  // A record value's change into the change batch.
  void RecordChange(const void* value, int32_t bytes);
  // The preset proxy's answer for the parameter mail, when the current
  // preset holds a value for it: the value itself, or its address for the
  // float and record kinds.
  bool AskPresetDefault(intptr_t& answer, uint8_t channel = 0);
  // The stored value word, or the fallback when nothing is stored; the
  // owner names the query's channel.
  intptr_t PresetDefault(intptr_t fallback);

 private:
  int32_t m_paraMail;
  int32_t m_publishMail;
  uint8_t m_channel;
};

// A record value (a plain structure with an equality of its own).
template <typename T>
class HVolumeBeParameter : public HVolumeParaBase {
 public:
  HVolumeBeParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, const T& initial,
                     uint8_t channel = 0)
      : HVolumeParaBase(parent, id, paraMail, publishMail, channel), m_value(initial) {}
  const T& Value() const { return m_value; }
  void SetValue(const T& value) {
    if (HVolumeSameValue<T>::Same(value, m_value)) return;
    m_value = value;
    OnValueChanged();
  }
  // The held value to the owner's image record again, then applied.
  void Resend() {
    SendValue(reinterpret_cast<intptr_t>(&m_value));
    Apply();
  }
  // The held value, unless the preset proxy has a stored one for the mail.
  T GetDefault() {
    T out = m_value;
    intptr_t answer = 0;
    if (AskPresetDefault(answer) && answer != 0)
      std::memcpy(static_cast<void*>(&out), reinterpret_cast<const void*>(answer), sizeof out);
    return out;
  }
  void RestoreDefault() override { SetValue(GetDefault()); }
  void OnMail(HMessage& record) override {
    if (!IsOwnMail(record.mailId)) return;
    const uint8_t op = record.param & 0xFF;
    const bool mine = (record.param >> 8) == Channel();
    if (mine && op == VolumeParaOp::kSet && record.data) {
      T value;
      std::memcpy(static_cast<void*>(&value), reinterpret_cast<const void*>(record.data), sizeof value);
      SetValue(value);
    } else if (mine && op == VolumeParaOp::kQuery) {
      record.result = reinterpret_cast<intptr_t>(&m_value);
    } else if (op == VolumeParaOp::kRestoreDefault) {
      RestoreDefault();
    } else if (op == VolumeParaOp::kApply) {
      Apply();
    }
  }

 private:
  void OnValueChanged() {
    Apply();
    NotifyChange(reinterpret_cast<intptr_t>(&m_value), true);
    RecordChange(&m_value, static_cast<int32_t>(sizeof m_value));
  }

  T m_value;
};

// A record value that belongs to one render view: its channel is the view.
template <typename T>
using HVolumeRenderParameter = HVolumeBeParameter<T>;

struct HVolumeIntRange {
  int32_t initial, minimum, maximum, step;
  bool wraps;
};

// An int value: set and step clamp (or wrap at the ends), each answering
// the value. publish: whether a change is published (the freehand sweep's
// values only tell their owner).
class HVolumeIntParameter : public HVolumeParaBase {
 public:
  HVolumeIntParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, const HVolumeIntRange& range,
                      bool publish = true, uint8_t channel = 0);
  int32_t Value() const { return m_value; }
  void Set(int32_t value);
  int32_t Clamp(int32_t value) const;
  // The preset proxy's stored default (else the minimum), clamped, stored in
  // the image record and applied; not published.
  void RestoreDefault() override;
  void OnMail(HMessage& record) override;
  void Resend() {
    SendValue(m_value);
    Apply();
  }
  const HVolumeIntRange& Range() const { return m_range; }

 protected:
  // Op 37's list (a count, then the values); none unless a kind has one.
  virtual const int32_t* AllowedValues() const { return nullptr; }
  // Kinds whose bounds follow the probe or the preset.
  void SetRange(const HVolumeIntRange& range) { m_range = range; }
  // Clamped, stored in the owner's record and applied, not published.
  void StoreValue(int32_t value);

 private:
  int32_t m_value;
  HVolumeIntRange m_range;
  bool m_publish;
  std::vector<int32_t> m_list;
};

// An on/off value: steps and op 8 toggle, op 4 sets from the data word, 6
// clears and 7 sets; each answers the value.
class HVolumeBoolParameter : public HVolumeParaBase {
 public:
  HVolumeBoolParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail, bool initial,
                       uint8_t channel = 0);
  bool Value() const { return m_value; }
  void Set(bool value);
  // The preset proxy's stored default (else off), stored and applied; not
  // published.
  void RestoreDefault() override;
  void OnMail(HMessage& record) override;
  void Resend() {
    SendValue(m_value ? 1 : 0);
    Apply();
  }

 private:
  bool m_value;
};

struct HVolumeFloatRange {
  float initial, minimum, maximum, step;
};

// A float value: op 4 sets from the float the data points to (clamped), op
// 9 answers the value's address, steps move by the step; changes are told
// and published with the address.
class HVolumeFloatParameter : public HVolumeParaBase {
 public:
  HVolumeFloatParameter(HObject* parent, int32_t id, int32_t paraMail, int32_t publishMail,
                        const HVolumeFloatRange& range, uint8_t channel = 0);
  const float& Value() const { return m_value; }
  void Set(float value);
  void RestoreDefault() override;
  void OnMail(HMessage& record) override;

 private:
  float m_value;
  HVolumeFloatRange m_range;
};

// The render parameters and the 3D view's controls with their ids, first
// values and limits. The owners give the channel (a view index) and the
// Apply of their own.
class IVolumeImageRenderRect : public HVolumeRenderParameter<HRect> {
 public:
  IVolumeImageRenderRect(HObject* parent, uint8_t view, int32_t id = -1)
      : HVolumeRenderParameter<HRect>(parent, id, 24899, 2152, HRect{}, view) {}
};
class IVolumeImageRenderValid : public HVolumeBoolParameter {
 public:
  IVolumeImageRenderValid(HObject* parent, uint8_t view, int32_t id = -1)
      : HVolumeBoolParameter(parent, id, 24898, 2151, false, view) {}
};
class IVolumeSceneRenderWidesweep : public HVolumeBeParameter<IVolumeSceneModelInterface::HSceneRenderWidesweep> {
 public:
  explicit IVolumeSceneRenderWidesweep(HObject* parent, int32_t id = -1)
      : HVolumeBeParameter(parent, id, 24850, 2165, {}) {}
};
class IVoiCurver : public HVolumeBeParameter<H3DCoordinate<float>> {
 public:
  explicit IVoiCurver(HObject* parent, int32_t id = -1)
      : HVolumeBeParameter(parent, id, 24873, 2178, H3DCoordinate<float>{0.0F, 0.5F, 0.0F}) {}
};
// The int controls of the 3D view: {parameter mail, publish mail, initial,
// minimum, maximum, step, wraps}.
struct HVolumeIntControl {
  int32_t paraMail, publishMail;
  HVolumeIntRange range;
};
namespace VolumeControls {
inline constexpr HVolumeIntControl kZoom{24891, 2195, {100, 20, 400, 20, false}};
inline constexpr HVolumeIntControl kFreehandQuality{24919, 2215, {2, 0, 4, 1, false}};
inline constexpr HVolumeIntControl kInitialRotation{24865, 2176, {0, 0, 270, 90, true}};
inline constexpr HVolumeIntControl kViewDirection{24901, 2202, {3, 0, 5, 1, true}};
inline constexpr HVolumeIntControl kViewRotation{24924, 2223, {0, 0, 270, 90, true}};
}  // namespace VolumeControls
class HVolumeIntControlParameter : public HVolumeIntParameter {
 public:
  HVolumeIntControlParameter(HObject* parent, const HVolumeIntControl& c, int32_t id = -1)
      : HVolumeIntParameter(parent, id, c.paraMail, c.publishMail, c.range) {}
};
class I3DZoomScaling : public HVolumeIntControlParameter {
 public:
  explicit I3DZoomScaling(HObject* parent, int32_t id = -1)
      : HVolumeIntControlParameter(parent, VolumeControls::kZoom, id) {}
};
class IFreehand3DImagingQuality : public HVolumeIntControlParameter {
 public:
  explicit IFreehand3DImagingQuality(HObject* parent, int32_t id = -1)
      : HVolumeIntControlParameter(parent, VolumeControls::kFreehandQuality, id) {}
};
class IVolumeInitialRotation : public HVolumeIntControlParameter {
 public:
  explicit IVolumeInitialRotation(HObject* parent, int32_t id = -1)
      : HVolumeIntControlParameter(parent, VolumeControls::kInitialRotation, id) {}
};
class IVolumeRenderViewDirection : public HVolumeIntControlParameter {
 public:
  explicit IVolumeRenderViewDirection(HObject* parent, int32_t id = -1)
      : HVolumeIntControlParameter(parent, VolumeControls::kViewDirection, id) {}
};
// Op 37 answers its four turns.
class IVolumeRenderViewRotation : public HVolumeIntControlParameter {
 public:
  explicit IVolumeRenderViewRotation(HObject* parent, int32_t id = -1)
      : HVolumeIntControlParameter(parent, VolumeControls::kViewRotation, id) {}

 protected:
  const int32_t* AllowedValues() const override {
    static constexpr int32_t kTurns[] = {4, 0, 90, 180, 270};
    return kTurns;
  }
};
