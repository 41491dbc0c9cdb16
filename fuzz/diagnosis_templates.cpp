// The diagnosis templates on arbitrary bytes: the input is one type's file in
// the program's template folder, which the store reads as it does at start;
// each type read is written back to its text and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzRoot.h"
#include "zivudid/application/report/DigTemplateStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzWriteFile("C/Corbanite/app/exe/DigTemplate_en/Fuzz.txt", data, size);
  DigTemplateStore store;
  store.Load(0);
  for (DigTemplateType* type : store.GetTypes()) {
    DigTemplateType again;
    again.name = type->name;
    DigTemplateStore::ParseTypeText(DigTemplateStore::FormatTypeText(*type), again);
  }
  return 0;
}
