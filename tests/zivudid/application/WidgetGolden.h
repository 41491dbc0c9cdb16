#pragma once
// What the screen shows where a widget lies, repainted first, against its
// committed frame of the whole-program tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/GoldenFrame.h"
#include "zivudid/framework/simulator/HAbstractScreen.h"
#include "zivudid/framework/simulator/HFrameDevice.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HOutputDevice.h"

// What the screen shows where the widget lies, as it was last composed
// (empty without a display).
inline std::vector<uint32_t> ScreenAreaOf(const HGraphObject* g) {
  std::vector<uint32_t> area(size_t(g->GetWidth()) * size_t(g->GetHeight()));
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  if (!device) return {};
  device->ReadBlockEx(g->GetX(), g->GetY(), g->GetWidth(), g->GetHeight(), area.data(), g->GetWidth());
  return area;
}

inline void ExpectWidgetGolden(HGraphObject* g, const char* golden) {
  ASSERT_NE(g, nullptr) << golden;
  if (auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID))) screen->Repaint();
  const std::vector<uint32_t> area = ScreenAreaOf(g);
  ASSERT_FALSE(area.empty()) << "no display";
  ExpectGoldenFrame(AppGoldenPath(golden), area, g->GetWidth(), g->GetHeight());
}
