#include "zivudid/component/ultrasys/src/algorithm/HFileInterface.h"

#include <atomic>

namespace {
std::atomic<HCineDataInterface*> g_cineData{nullptr};
}

HCineDataInterface* GetCineDataInterface() { return g_cineData.load(std::memory_order_acquire); }
void SetCineDataInterface(HCineDataInterface* cineData) { g_cineData.store(cineData, std::memory_order_release); }
