/*
 * Answers what the key presets ask about functions: touch ids are looked up in HMultiFuncLib,
 * while menu and soft-key ids pass merely by being nonzero. One shared const object without state
 * serves the callers.
 */
#include "zivudid/component/imaging/views/HImgKeyPresetLibrary.h"

#include <utility>

#include "zivudid/component/imaging/views/HMultiFuncLib.h"

namespace {
class HImgFunctionLibrary : public HKeyPresetFunctionLibrary {
 public:
  bool HasMenuFunction(int32_t id, int32_t) const override { return id != 0; }
  bool HasSoftKeyFunction(int32_t id, int32_t) const override { return id != 0; }
  // kind is written only when the item is found, so look at the return value before using it.
  bool FindTouchFunction(int32_t id, int32_t context, int32_t& kind) const override {
    const HTouchFuncItem* item = HMultiFuncLib::Instance().FindTouchItem(id, context);
    if (item) kind = item->type;
    return item != nullptr;
  }
  int32_t GetTouchPageCount(int32_t) const override { return 2; }
  bool GetDefaultLayout(int32_t context, int32_t probeType, int32_t state, std::vector<int32_t>& menuIds,
                        std::vector<int32_t>& softKeyIds) const override {
    if (!HMultiFuncLib::Instance().HasLibraries(context)) return false;
    HKPMLayoutEntry entry;
    // Probe type and state must be set before FillLayoutEntry, which is handed only this entry and
    // the context.
    entry.probeTypeBits = probeType;
    entry.freezeBits = state;
    HMultiFuncLib::Instance().FillLayoutEntry(entry, context);
    menuIds = std::move(entry.menuIds);
    softKeyIds = std::move(entry.softKeyIds);
    return true;
  }
};
}  // namespace

const HKeyPresetFunctionLibrary& ImgKeyPresetFunctionLibrary() {
  static const HImgFunctionLibrary library;
  return library;
}
