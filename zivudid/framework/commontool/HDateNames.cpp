#include "zivudid/framework/commontool/HDateNames.h"

#include <array>
#include <string>

#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// The texts are copied: a language unloaded later must not take them along.
template <size_t N>
class HNameTable {
 public:
  explicit HNameTable(const std::array<const char*, N>& english) {
    m_texts[0] = "XXX";
    for (size_t i = 1; i < N; ++i) m_texts[i] = Translate(english[i]);
    for (size_t i = 0; i < N; ++i) m_pointers[i] = m_texts[i].c_str();
  }
  const char* const* Names() const { return m_pointers.data(); }

 private:
  std::array<std::string, N> m_texts;
  std::array<const char*, N> m_pointers{};
};
}  // namespace

const char* const* MonthNameTable() {
  static const HNameTable<MONTH_NAME_COUNT> table({"", "January", "February", "March", "April", "May", "June", "July",
                                                   "August", "September", "October", "November", "December"});
  return table.Names();
}

const char* const* WeekdayNameTable() {
  static const HNameTable<WEEKDAY_NAME_COUNT> table(
      {"", "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"});
  return table.Names();
}
