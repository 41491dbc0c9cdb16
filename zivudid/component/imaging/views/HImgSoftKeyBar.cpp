/*
 * Keeps the bar maker in an atomic and loads it once per request, so that test and call agree.
 */
#include "zivudid/component/imaging/views/HImgSoftKeyBar.h"

#include <atomic>

namespace {
std::atomic<HImgSoftKeyBarMaker> g_maker{nullptr};
}  // namespace

void SetImgSoftKeyBarMaker(HImgSoftKeyBarMaker maker) { g_maker.store(maker); }

HImgSoftKeyBar* MakeImgSoftKeyBar(HObject* parent) {
  const HImgSoftKeyBarMaker maker = g_maker.load();
  return maker ? maker(parent) : nullptr;
}
