#include "zivudid/peripheral/log/HLogItem.h"

#include <limits>

#include "zivudid/peripheral/file/HFile.h"

bool HLogItem::WriteTo(HFile& file) {
  const std::string text = GetText();
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return false;
  const int32_t n = static_cast<int32_t>(text.size());
  // Nothing written is no record written.
  if (n == 0 || file.Write(text.data(), n) != n) return false;
  return file.Flush();
}
