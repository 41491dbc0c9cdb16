/*
 * Keeps one process-wide driver pointer in an atomic, and turns a driver's submit, finish and
 * cancel steps into one blocking call with a yes or no answer.
 */
#include "zivudid/application/periapp/driver/HBoardDriver.h"

#include <atomic>

namespace {
std::atomic<HBoardDriver*> g_driver{nullptr};
}

void InstallBoardDriver(HBoardDriver* driver) { g_driver.store(driver); }
HBoardDriver* GetBoardDriver() { return g_driver.load(); }

bool BoardRequest(HBoardDriver* driver, uint32_t code, const void* in, uint32_t inBytes, void* out, uint32_t outBytes,
                  int32_t timeoutMs, uint32_t* transferred) {
  if (transferred) *transferred = 0;
  if (!driver) return false;
  HBoardRequest request;
  const int32_t r = driver->Submit(code, in, inBytes, out, outBytes, request);
  if (r != BOARD_DONE && r != BOARD_PENDING) return false;
  if (r == BOARD_PENDING && !request.WaitFinished(timeoutMs)) {
    // Settled before leaving: the driver may still use the buffers.
    driver->Cancel(request);
    // The request object is on this stack too, so a Finish after the return would write into a
    // dead frame.
    request.WaitFinished();
    return false;
  }
  const bool ok = request.Ok();
  if (ok && transferred) *transferred = request.Transferred();
  return ok;
}
