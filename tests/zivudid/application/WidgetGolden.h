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

inline void ExpectWidgetGolden(HGraphObject* g, const char* golden) {
  ASSERT_NE(g, nullptr) << golden;
  if (auto* screen = dynamic_cast<HAbstractScreen*>(FindObjectById(SCREEN_OBJECT_ID))) screen->Repaint();
  HFrameDevice* device = GetFrameDeviceRegistry().Get(0);
  ASSERT_NE(device, nullptr);
  std::vector<uint32_t> area(size_t(g->GetWidth()) * size_t(g->GetHeight()));
  device->ReadBlockEx(g->GetX(), g->GetY(), g->GetWidth(), g->GetHeight(), area.data(), g->GetWidth());
  ExpectGoldenFrame(AppGoldenPath(golden), area, g->GetWidth(), g->GetHeight());
}
