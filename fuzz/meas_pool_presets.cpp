// The measurement preset files from outside bytes: each input is read as the
// block of the custom measurements' file (id/UID map and custom data) and as
// the block of the measurement pool's file, so that every table's rows, their
// counts and entry blocks reach the stores' row readers. The model is put
// back to the built-in catalogue after an input that added to it.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzMeasPool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzMeasStores stores;
  static const size_t items = HMeasPoolDefEx::GetInstance()->Items().size();
  static const size_t ops = HMeasPoolDefEx::GetInstance()->Ops().size();
  static const size_t studies = HMeasDefManagerEx::Instance().Studies().size();
  std::vector<uint8_t> bytes(data, data + size);
  for (HDataServerBase* store : {static_cast<HDataServerBase*>(stores.custom), static_cast<HDataServerBase*>(stores.common)}) {
    HMemBuffer s(IOB_READ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    uint32_t tag, length;
    if (ReadPresetRecordHeader(s, tag, length)) store->ReadData(s);
  }
  if (HMeasPoolDefEx::GetInstance()->Items().size() != items || HMeasPoolDefEx::GetInstance()->Ops().size() != ops ||
      HMeasDefManagerEx::Instance().Studies().size() != studies || HMeasDefManagerEx::Instance().Packages().size() != 16)
    stores.custom->GetCustomData()->LoadBuiltinDefinitions();
  return 0;
}
