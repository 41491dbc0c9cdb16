/*
 * Binds each of the two border libraries to the search built into the program and keeps one
 * instance of it per library for the whole process. Load reads the configured name and hands it to
 * Bind, which copies the entry table, creates the instance through slot 0 and checks the result
 * with Complete. Unload destroys the instance through slot 1 and clears the table, after which
 * Bind can start again.
 */
#include "zivudid/application/UltraSys/Image/PostProc/HBorderLibraries.h"

#include <iterator>

#include "src/kernel/HEnvironmentConfig.h"
#include "zivudid/application/UltraSys/Image/Algm/HBorderLibrary.h"

HAnalysisLibrary& HAnalysisLibrary::Border() {
  static HAnalysisLibrary* library = new HAnalysisLibrary(kBorder);  // outlives the 2-D thread
  return *library;
}

HAnalysisLibrary& HAnalysisLibrary::Imt() {
  static HAnalysisLibrary* library = new HAnalysisLibrary(kImt);
  return *library;
}

HAnalysisLibrary::HAnalysisLibrary(Kind kind) : m_kind(kind) {}

HAnalysisLibrary::~HAnalysisLibrary() { Unload(); }

const char* HAnalysisLibrary::Key() const { return m_kind == kBorder ? "BorderDetection" : "IMTCalculation"; }

int32_t HAnalysisLibrary::EntryCount() const {
  const HBorderSearchEntries& search = BuiltInBorderSearch();
  // Bind fills this many slots, so neither table may grow beyond kMaxEntries.
  return m_kind == kBorder ? static_cast<int32_t>(std::size(search.border)) : static_cast<int32_t>(std::size(search.imt));
}

bool HAnalysisLibrary::Complete() const {
  if (!m_bound || !m_hasInstance) return false;
  for (int32_t i = 0; i < EntryCount(); ++i)
    if (!m_entries[i]) return false;
  return true;
}

int32_t HAnalysisLibrary::Load() {
  const char* name = HEnvironmentConfig::Instance().GetValue(Key());
  return Bind(name ? name : "");
}

int32_t HAnalysisLibrary::Bind(const std::string& name) {
  if (Complete()) return 0;
  if (m_bound && !Unload()) return 2;
  // The name selects a search built into the program; nothing else is
  // taken, and no code is ever loaded from a file the setting names.
  if (name != kBuiltInBorderSearchName) return 1;
  const HBorderSearchEntries& search = BuiltInBorderSearch();
  void* const* entries = m_kind == kBorder ? search.border : search.imt;
  // Set before the slots are filled, because Unload does nothing while this is false and must be
  // able to undo a partial binding.
  m_bound = true;
  for (int32_t i = 0; i < EntryCount(); ++i) m_entries[i] = entries[i];
  m_instance = reinterpret_cast<HAnalysisGetInstance>(m_entries[0])();
  m_hasInstance = m_instance != 0;
  if (Complete()) return 0;
  Unload();
  return 2;
}

bool HAnalysisLibrary::Unload() {
  if (!m_bound) return true;
  // The destroy call needs both the table and the instance, so it comes before either is cleared.
  if (m_hasInstance && m_entries[1]) reinterpret_cast<HAnalysisDestroyInstance>(m_entries[1])(m_instance);
  m_hasInstance = false;
  m_instance = 0;
  m_bound = false;
  for (void*& e : m_entries) e = nullptr;
  return true;
}
