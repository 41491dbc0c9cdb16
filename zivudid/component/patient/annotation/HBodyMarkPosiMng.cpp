/*
 * Finds where a slot's mark goes: a corner remembered for the layout key wins, else a default is
 * computed from the dock's size. Setting a corner saves the whole list through the preset
 * interface. Without that interface, corners last only in memory.
 */
#include "zivudid/component/patient/annotation/HBodyMarkPosiMng.h"

#include "zivudid/component/patient/annotation/HBodyMarkPresetParam.h"

void HBodyMarkPosiMng::DefaultPosition(int32_t key, int32_t slot, int32_t w, int32_t h, int32_t& x, int32_t& y) {
  auto in = [key](std::initializer_list<int32_t> keys) {
    for (int32_t k : keys)
      if (k == key) return true;
    return false;
  };
  const bool half = in({12, 16, 20}), third = in({13, 17, 21});
  // With h = 480, key 12 gives 160, key 13 gives 80 and a key in neither list 400.
  const int32_t row = half ? h / 2 - 80 : third ? h / 3 - 80 : h - 80;
  if (slot == 0) {
    x = 30;
    y = row;
  } else if (slot == 1) {
    x = in({2, 3, 6, 7, 8, 9}) || half || third ? w - 86 : w / 2 + 30;
    y = in({2, 3, 6, 7, 8, 9}) ? h - 80 : row;
  } else {
    x = y = 0;
  }
}

void HBodyMarkPosiMng::GetPosition(int32_t key, int32_t slot, int32_t w, int32_t h, int32_t& x, int32_t& y) const {
  for (const PosiPara& p : m_list)
    if (p.imgmode == key && p.ctrlindex == slot) {
      x = p.xposi;
      y = p.yposi;
      return;
    }
  DefaultPosition(key, slot, w, h, x, y);
}

void HBodyMarkPosiMng::SetPosition(int32_t key, int32_t slot, int32_t x, int32_t y) {
  PosiPara* entry = nullptr;
  for (PosiPara& p : m_list)
    if (p.imgmode == key && p.ctrlindex == slot) entry = &p;
  if (!entry) {
    m_list.push_back({key, slot, 0, 0});
    // Taken only after push_back, which may move the entries.
    entry = &m_list.back();
  }
  entry->xposi = static_cast<int16_t>(x);
  entry->yposi = static_cast<int16_t>(y);
  Save();
}

void HBodyMarkPosiMng::Reload() {
  // With no interface installed the list keeps what it holds.
  if (HBodyMarkPresetParamInterface* param = BodyMarkConfig().param) param->LoadPositions(m_list);
}

void HBodyMarkPosiMng::Save() const {
  if (HBodyMarkPresetParamInterface* param = BodyMarkConfig().param) param->SavePositions(m_list);
}
