#pragma once
// Render settings travel from the application thread to the active-volume
// thread as typed arguments: each has a value and a flag raised when it was
// set since the last hand-over. The holder keeps the pending set under its
// lock; the active volume copies it out and the flags are cleared in the
// same locked step.
#include <cstdint>
#include <mutex>
#include <vector>

#include "zivudid/component/VolumeImaging/HVolumeSceneModel.h"

class HArgument {
 public:
  explicit HArgument(std::vector<HArgument*>& registry) { registry.push_back(this); }
  HArgument(const HArgument&) = delete;
  HArgument& operator=(const HArgument& other) {
    IsSet = other.IsSet;
    return *this;
  }
  virtual ~HArgument() = default;
  bool IsSet = false;
};

template <typename T>
class HTypedArgument : public HArgument {
 public:
  explicit HTypedArgument(std::vector<HArgument*>& registry) : HArgument(registry), Value() {}
  HTypedArgument& operator=(const HTypedArgument& other) {
    HArgument::operator=(other);
    Value = other.Value;
    return *this;
  }
  void Set(const T& value) {
    Value = value;
    IsSet = true;
  }
  T Value;
};

namespace HVolumeRenderMode {
enum HRayCastWay : int32_t { Surface = 0, Minimum = 1, Maximum = 2, Mean = 3 };
enum HRenderType : int32_t { Gray = 0, Texture = 1 };
}  // namespace HVolumeRenderMode

struct HVolumeRenderPort {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  uint8_t Enabled = 0, ShowImage = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool operator==(const HVolumeRenderPort&) const = default;
};

struct HVolumeRenderPortLayout {
  HVolumeRenderPort Ports[4];
  int32_t AreaLeft = 0, AreaTop = 0, AreaRight = 0, AreaBottom = 0;
  // The wire cage's place on screen, and whether the main port was given.
  int32_t CageLeft = 0, CageTop = 0, CageRight = 0, CageBottom = 0;
  uint8_t AreaEnabled = 0, AreaShowImage = 0;
  int32_t ViewLeft = 0, ViewTop = 0, ViewRight = 0, ViewBottom = 0;
  uint8_t ViewEnabled = 0, ViewShowImage = 0;
  bool operator==(const HVolumeRenderPortLayout&) const = default;
};

// The twenty arguments, in their fixed (registration) order.
struct HVolumeRenderArgumentSet {
  explicit HVolumeRenderArgumentSet(std::vector<HArgument*>& r)
      : SceneModel(r), EngineData(r), RayCastWay(r), RenderType(r), MarkColour(r), MarkEnabled(r),
        RenderParam1(r), RenderParam2(r), RenderParam3(r), RenderParam4(r), RenderParam5(r), RenderParam6(r),
        RenderParam7(r), EngineOption(r), RenderColourTable(r), SectionColourTable(r), RenderParam8(r),
        PortLayout(r), ViewOption(r), CutParameter(r) {}
  HVolumeRenderArgumentSet(const HVolumeRenderArgumentSet&) = delete;
  HVolumeRenderArgumentSet& operator=(const HVolumeRenderArgumentSet&) = default;

  HTypedArgument<HVolumeSceneModel> SceneModel;
  HTypedArgument<std::vector<uint8_t>> EngineData;
  HTypedArgument<HVolumeRenderMode::HRayCastWay> RayCastWay;
  HTypedArgument<HVolumeRenderMode::HRenderType> RenderType;
  HTypedArgument<uint32_t> MarkColour;
  HTypedArgument<bool> MarkEnabled;
  HTypedArgument<float> RenderParam1, RenderParam2, RenderParam3, RenderParam4, RenderParam5, RenderParam6,
      RenderParam7;
  HTypedArgument<int32_t> EngineOption;
  HTypedArgument<std::vector<int32_t>> RenderColourTable;
  HTypedArgument<std::vector<int32_t>> SectionColourTable;
  HTypedArgument<float> RenderParam8;
  HTypedArgument<HVolumeRenderPortLayout> PortLayout;
  HTypedArgument<int32_t> ViewOption;
  HTypedArgument<float> CutParameter;
};

// The pending set with its lock; the facade's setters write it and the
// active volume takes it.
class HVolumeRenderArguments {
 public:
  HVolumeRenderArguments() : m_set(m_registry) {}
  virtual ~HVolumeRenderArguments() = default;
  static HVolumeRenderArguments& GetInstance();

  bool AnyChanged();
  // Copies the set (values and flags) out and clears every flag.
  void TakeChanged(HVolumeRenderArgumentSet& out);
  // The same with every flag raised first.
  void TakeAllMarked(HVolumeRenderArgumentSet& out);
  void Lock() { m_lock.lock(); }
  void Unlock() { m_lock.unlock(); }
  // For std::lock_guard.
  void lock() { Lock(); }
  void unlock() { Unlock(); }
  // Under the lock: the set for writers of single members (between Lock
  // and Unlock).
  HVolumeRenderArgumentSet& Set() { return m_set; }
  template <typename T, typename V>
  void SetArgument(HTypedArgument<T> HVolumeRenderArgumentSet::*member, const V& value) {
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    (m_set.*member).Set(value);
  }

 private:
  std::recursive_mutex m_lock;
  std::vector<HArgument*> m_registry;
  HVolumeRenderArgumentSet m_set;
};
