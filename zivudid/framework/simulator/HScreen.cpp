#include "zivudid/framework/simulator/HScreen.h"

namespace {
HGraphObject* g_topmost = nullptr;
HGraphObject* g_sysLayer = nullptr;
}  // namespace

HGraphObject* GetTopmostGraphObject() { return g_topmost; }
HGraphObject* GetSystemLayer() { return g_sysLayer; }

HSysLayer::HSysLayer(HGraphObject* screen) : HGraphGroup(screen, SYSTEM_LAYER_ID, 0, 0) {
  CreateChildMailQueue(32);
  g_sysLayer = this;
}

HSysLayer::~HSysLayer() {
  if (g_sysLayer == this) g_sysLayer = nullptr;
}

HTopmostLayer::HTopmostLayer(HGraphObject* screen) : HGraphGroup(screen, TOPMOST_LAYER_ID, 0, 0) {
  g_topmost = this;
}

// Cleared as well, so that nothing is ever put into a layer that has gone.
HTopmostLayer::~HTopmostLayer() {
  if (g_topmost == this) g_topmost = nullptr;
}

HScreen::HScreen(HObject* parent, int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
    : HAbstractScreen(parent, id, x, y, width, height) {
  SetMouseArbiterId(13);
  SetFocusPolicy(2);
}

void HScreen::CreateLayers() {
  if (m_sysLayer || m_topmostLayer) return;
  m_sysLayer = new HSysLayer(this);
  m_topmostLayer = new HTopmostLayer(this);
}
