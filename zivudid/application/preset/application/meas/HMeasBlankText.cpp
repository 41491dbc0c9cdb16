/*
 * Finds spaces at a name's end or throughout it, with the check for a missing name built on the
 * blank-only one.
 */
#include "zivudid/application/preset/application/meas/HMeasBlankText.h"

#include <cstdint>
#include <limits>

#include "zivudid/framework/commontool/HStringUtil.h"

void TrimTrailingBlanks(std::string& text) {
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
}

// The toolkit's own blank test (spaces only), over the whole text.
bool IsBlankOnly(const std::string& text) {
  // The size test comes first: a longer text would not survive the cast.
  return text.size() <= static_cast<size_t>(std::numeric_limits<int32_t>::max()) &&
         IsBlank(text.c_str(), static_cast<int32_t>(text.size()));
}

bool IsBlankName(const char* name) { return !name || !*name || IsBlankOnly(name); }
