#pragma once
// The vocabulary of the key presets: imaging contexts 0 to 36 with their
// probe-type and state masks, how the imaging situation (image menu state,
// scan mode, frozen flag) becomes a context and a state, which contexts the
// installed hardware can serve, the image modes and sub modes through which
// a user picks a context, and the scan-mode groups the imaging side shares.
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kKeyPresetContexts = 37;
constexpr int32_t kKeyPresetLive = 1;
constexpr int32_t kKeyPresetFrozen = 2;
constexpr int32_t kProbeTypeLinear = 1;
constexpr int32_t kProbeTypeConvex = 2;
constexpr int32_t kProbeTypePhased = 4;
constexpr int32_t kProbeTypeAny = 7;

// Scan-mode codes 0 to 20; any other code is in no group.
bool IsScanModeGroupA(int32_t scanMode);
bool IsScanModeGroupB(int32_t scanMode);
bool IsScanModeGroupC(int32_t scanMode);
bool IsScanModeGroupD(int32_t scanMode);
bool IsScanModeGroupE(int32_t scanMode);

// The probe types (bits) and states (1 live, 2 frozen, 3 both) a context
// keeps layouts for.
int32_t GetContextProbeTypeMask(int32_t context);
int32_t GetStateMask(int32_t context, bool volumeInstalled);

// What the installation can serve.
struct HKeyPresetHardware {
  bool cwBoard = true;
  bool volume = false;  // the 3D/4D capability
  bool physio = false;
};

struct HKeyPresetContext {
  int32_t context = 0;
  int32_t state = kKeyPresetLive;
  bool operator==(const HKeyPresetContext&) const = default;
};

// The context and state of the imaging situation: the image menu state
// (1 to 36), the scan-mode code and whether imaging was frozen when Setup
// was entered.
HKeyPresetContext ContextOfImagingState(int32_t menuState, int32_t scanMode, bool frozen, bool volumeInstalled);
// A context the hardware cannot serve falls back to B, live.
HKeyPresetContext CheckContextAvailable(HKeyPresetContext in, const HKeyPresetHardware& hardware);
// The name shown for a context; null for one without a name.
const char* ContextName(int32_t context);

// The image modes and their sub modes, and the contexts the installation
// offers, in the order the "Image Params" page lists them.
class HKeyPresetModeTable {
 public:
  struct SubMode_Item {
    int32_t subModeId = 0;
    int32_t context = 0;
    std::string name;  // empty for the one sub mode of a single-mode entry
    int32_t probeTypeMask = 0;
    int32_t stateMask = 0;
  };
  struct ImageMode_Item {
    int32_t modeId = 0;
    std::string name;
    std::vector<SubMode_Item> subModes;
    int32_t probeTypeMask = 0;
  };

  explicit HKeyPresetModeTable(const HKeyPresetHardware& hardware);
  // The image modes with their sub modes the hardware has.
  void BuildImageModeTable(const HKeyPresetHardware& hardware);
  // The contexts the page offers, in its order, and their image modes (after
  // the image mode table).
  void BuildAvailableContexts(const HKeyPresetHardware& hardware);
  const std::vector<ImageMode_Item>& ImageModes() const { return m_modes; }
  const std::vector<int32_t>& AvailableContexts() const { return m_contexts; }
  const std::vector<int32_t>& AvailableImageModes() const { return m_availableModes; }
  // The first image mode with a sub mode of the context; the sub mode is -1
  // for an image mode of one sub mode; both -1 when none has it.
  void FindSubModeByContext(int32_t context, int32_t& modeId, int32_t& subModeId) const;
  // -1 when not found; an image mode of one sub mode answers its context.
  int32_t FindContextBySubMode(int32_t modeId, int32_t subModeId) const;
  const char* GetImageModeName(int32_t modeId) const;
  const char* GetSubModeName(int32_t modeId, int32_t subModeId) const;
  // The sub mode ids of the mode's available contexts, in their order; none
  // for an image mode of one sub mode.
  std::vector<int32_t> CollectSubModes(int32_t modeId) const;

 private:
  const ImageMode_Item* Mode(int32_t modeId) const;
  std::vector<ImageMode_Item> m_modes;
  std::vector<int32_t> m_contexts;
  std::vector<int32_t> m_availableModes;
};
