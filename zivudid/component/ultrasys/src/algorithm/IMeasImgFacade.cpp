/*
 * Holds the installed facade without owning it; the release store makes its construction visible
 * to threads that load it.
 */
#include "zivudid/component/ultrasys/src/algorithm/IMeasImgFacade.h"

#include <atomic>

namespace {
std::atomic<IMeasImgFacade*> g_measImgFacade{nullptr};
}  // namespace

IMeasImgFacade* GetMeasImgFacade() { return g_measImgFacade.load(std::memory_order_acquire); }
void SetMeasImgFacade(IMeasImgFacade* facade) { g_measImgFacade.store(facade, std::memory_order_release); }
