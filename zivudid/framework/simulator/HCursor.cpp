#include "zivudid/framework/simulator/HCursor.h"

#include "src/kernel/HMail.h"

HCursor::HCursor(HFrameDevice* device, int16_t width, int16_t height)
    : m_device(device), m_right(width), m_bottom(height) {}

void HCursor::SetBounds(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  m_left = left;
  m_top = top;
  m_right = right;
  m_bottom = bottom;
}

void HCursor::ToAbsolute(HMessage& record) const {
  auto dx = static_cast<int16_t>(record.data & 0xFFFF);
  auto dy = static_cast<int16_t>((record.data >> 16) & 0xFFFF);
  int32_t x = static_cast<int16_t>(m_x + dx);
  int32_t y = static_cast<int16_t>(m_y + dy);
  if (x > m_right - 1) x = m_right - 1;
  if (x < m_left) x = m_left;
  if (y > m_bottom - 1) y = m_bottom - 1;
  if (y < m_top) y = m_top;
  record.data = PackData(y, x);
}

void HCursor::SetBuiltInShape(int32_t kind, int32_t value) {
  m_builtIn.SetKind(kind, value);
  SetShape(&m_builtIn);
}
