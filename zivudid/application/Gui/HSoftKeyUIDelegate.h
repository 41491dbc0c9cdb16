#pragma once
// The skinned looks of the soft keys: each key on its skin picture, command
// keys with a shadowed caption, fixed-function keys with their icon,
// parameter keys with caption and value laid out by the bar's row count,
// and the navigation and freeze keys drawn at their picture's own size.
#include <cstdint>

#include "zivudid/application/look/HSkinUIDelegate.h"

class HUIManager;

// Where a parameter key's texts and track go. Nothing is drawn of a part
// whose flag is clear.
struct HParamKeyLayout {
  bool track = false, bar = false;
  int32_t trackY = 0, trackFrom = 0, trackTo = 0, barTo = 0;
  bool shadow = false, caption = false, value = false;
  int32_t shadowX = 0, shadowY = 0;
  int32_t captionX = 0, captionY = 0, captionWidth = 0;
  int32_t valueX = 0, valueY = 0, valueWidth = 0;
};

// What a parameter key shows, as its look reads it at paint time.
struct HParamKeyFace {
  int32_t width = 0, height = 0, fontHeight = 0;
  int32_t captionWidth = 0, valueWidth = 0;
  bool hasCaption = false, hasValue = false;
  int32_t rows = 1;
  bool highlighted = false, enabled = true, valueBar = false;
  float ratio = 0;
  int32_t margin = 0;  // the layout's right margin of parameter keys
};
HParamKeyLayout LayParamKey(const HParamKeyFace& face);

class HMultiBtnUIDel : public HSkinUIDelegate {
 public:
  explicit HMultiBtnUIDel(int32_t kind = 73) : HSkinUIDelegate(kind) {}
  // Disabled, current-row and other-row keys each have their layout colour.
  uint32_t GetTextColor(HWidget* widget) override;
  void DrawWidget(HPainter& painter, HWidget* widget) override;

 protected:
  void DrawKeyPicture(HWidget* widget) { DrawNamedPicture(widget, SkinName(widget).c_str(), false); }
  // The widget's picture at its own size from the top-left corner.
  void DrawFullSizePicture(HWidget* widget);
  // The display text at its origin, first in the shadow colour two pixels
  // down and right while the key is highlighted and enabled.
  void DrawShadowedText(HWidget* widget, int32_t dx, uint32_t shadow, uint32_t colour);
};

class HCmdMultiBtnUIDel : public HMultiBtnUIDel {
 public:
  explicit HCmdMultiBtnUIDel(int32_t kind = 69) : HMultiBtnUIDel(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawText(HWidget* widget) override;
};

class HFixedFuncBtnUIDel : public HCmdMultiBtnUIDel {
 public:
  HFixedFuncBtnUIDel() : HCmdMultiBtnUIDel(70) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
  void DrawText(HWidget* widget) override;
};

class HParamMultiBtnUIDel : public HMultiBtnUIDel {
 public:
  explicit HParamMultiBtnUIDel(int32_t kind = 68) : HMultiBtnUIDel(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HSwitchParamMultiBtnUIDel : public HParamMultiBtnUIDel {
 public:
  HSwitchParamMultiBtnUIDel() : HParamMultiBtnUIDel(113) {}
};

// The navigation key: its picture, then its caption centred in the middle
// box between the arrows.
class HNavigationBtnUIDel : public HMultiBtnUIDel {
 public:
  HNavigationBtnUIDel() : HMultiBtnUIDel(71) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Freeze, save and second-host keys: the picture, then the freeze ring
// where the key shows one.
class HSingleMultiBtnUIDel : public HMultiBtnUIDel {
 public:
  explicit HSingleMultiBtnUIDel(int32_t kind = 72) : HMultiBtnUIDel(kind) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

class HHLLableUIDel : public HMultiBtnUIDel {
 public:
  HHLLableUIDel() : HMultiBtnUIDel(115) {}
  void DrawWidget(HPainter& painter, HWidget* widget) override;
};

// Puts the looks in place for the soft keys' kinds.
void RegisterSoftKeyDelegates(HUIManager& ui);
