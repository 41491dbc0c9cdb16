// Layout value texts on arbitrary bytes: each line "key=text" is parsed
// against the table built so far.
#include <cstddef>
#include <cstdint>
#include <string>

#include "zivudid/framework/simulator/HLayoutInfoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  HLayoutInfoFile& table = HLayoutInfoFile::Instance();
  table.Clear();
  table.SetValue("MUF_FOOTER_HEIGHT", 40);
  std::string bytes(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos <= bytes.size()) {
    size_t nl = bytes.find('\n', pos);
    if (nl == std::string::npos) nl = bytes.size();
    std::string line = bytes.substr(pos, nl - pos);
    pos = nl + 1;
    size_t eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || eq > HLayoutInfoFile::kMaxName) continue;
    int32_t value = 0;
    if (table.ParseValue(line.substr(eq + 1), value)) table.SetValue(line.substr(0, eq).c_str(), value);
  }
  table.GetValue("MUF_FOOTER_HEIGHT");
  return 0;
}
