#include "zivudid/framework/commontool/HClipboard.h"

#include <cstring>
#include <new>

HClipboard& HClipboard::GetInstance() {
  static HClipboard* instance = new HClipboard();  // lives until the process ends
  return *instance;
}

HClipboard::~HClipboard() { delete[] m_data; }

void HClipboard::Clear() {
  std::lock_guard<std::mutex> lock(m_lock);
  delete[] m_data;
  m_data = nullptr;
  m_size = 0;
  std::memset(m_tag, 0, sizeof m_tag);
}

bool HClipboard::Copy(const HStorable& item) {
  Clear();
  std::lock_guard<std::mutex> lock(m_lock);
  const uint32_t size = item.GetSize();
  if (size == 0) return false;
  m_data = new (std::nothrow) uint8_t[size]();
  if (!m_data) return false;
  m_size = size;
  HStorableRecord record{{}, m_size, m_data};
  bool ok = item.SaveTo(record);
  std::memcpy(m_tag, record.tag, sizeof m_tag);
  m_tag[3] = '\0';
  return ok;
}

bool HClipboard::Paste(HStorable& item) {
  std::lock_guard<std::mutex> lock(m_lock);
  HStorableRecord record{{}, m_size, m_data};
  std::memcpy(record.tag, m_tag, sizeof m_tag);
  return item.LoadFrom(record);
}
