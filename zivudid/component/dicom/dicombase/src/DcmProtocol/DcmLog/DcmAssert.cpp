#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"

#include <cstdio>

namespace {
std::atomic<DcmAssertHandler> g_handler{nullptr};
std::atomic<uint64_t> g_count{0};
}  // namespace

void DcmSetAssertHandler(DcmAssertHandler handler) { g_handler.store(handler); }

void DcmAssertFailed(const char* condition, const char* file, int line) {
  g_count.fetch_add(1);
  DcmAssertHandler h = g_handler.load();
  if (h) {
    h(condition, file, line);
    return;
  }
  std::fprintf(stderr, "DICOM assertion \"%s\" failed at %s:%d\n", condition, file, line);
}

uint64_t DcmAssertCount() { return g_count.load(); }
