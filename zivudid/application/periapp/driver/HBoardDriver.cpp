#include "zivudid/application/periapp/driver/HBoardDriver.h"

#include <atomic>

namespace {
std::atomic<HBoardDriver*> g_driver{nullptr};
}

void InstallBoardDriver(HBoardDriver* driver) { g_driver.store(driver); }
HBoardDriver* GetBoardDriver() { return g_driver.load(); }

bool BoardRequest(HBoardDriver* driver, uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                  int32_t timeoutMs) {
  if (!driver) return false;
  HBoardRequest request;
  int32_t r = driver->Submit(code, in, inBytes, out, outBytes, request);
  if (r == BOARD_DONE) return request.Ok();
  if (r != BOARD_PENDING) return false;
  if (request.WaitFinished(timeoutMs)) return request.Ok();
  driver->Cancel(request);
  request.WaitFinished();
  return false;
}
