#pragma once
// The concrete screen and its two fixed layers. The system layer (object 18)
// holds the dialogs above every screen layer; the topmost layer (object 6)
// lies above everything the application puts on the screen and holds
// pop-ups and drag outlines. Both are reachable process-wide while they
// exist. Application thread only.
#include <cstdint>

#include "zivudid/framework/simulator/HAbstractScreen.h"

constexpr int32_t TOPMOST_LAYER_ID = 6;
constexpr int32_t SYSTEM_LAYER_ID = 18;

class HSysLayer : public HGraphGroup {
 public:
  explicit HSysLayer(HGraphObject* screen);
  ~HSysLayer() override;
  const char* GetClassName() const override { return "HSysLayer"; }
};

class HTopmostLayer : public HGraphGroup {
 public:
  explicit HTopmostLayer(HGraphObject* screen);
  ~HTopmostLayer() override;
  const char* GetClassName() const override { return "HTopmostLayer"; }
};

class HScreen : public HAbstractScreen {
 public:
  HScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
  const char* GetClassName() const override { return "HScreen"; }
  // The system layer, then the topmost layer above it; a second call
  // changes nothing.
  void CreateLayers() override;
  HSysLayer* GetSystemLayer() const { return m_sysLayer; }
  HTopmostLayer* GetTopmostLayer() const { return m_topmostLayer; }

 private:
  HSysLayer* m_sysLayer = nullptr;          // child of the screen
  HTopmostLayer* m_topmostLayer = nullptr;  // child of the screen
};

// The process-wide layers (none while they do not exist).
HGraphObject* GetTopmostGraphObject();
HGraphObject* GetSystemLayer();
