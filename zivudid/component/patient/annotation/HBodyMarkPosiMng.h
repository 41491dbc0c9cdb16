#pragma once
// Remembered body-mark positions: where the body mark of a slot was last
// placed in an area of a layout key, kept through the component's preset
// interface in the application's temporary data store (object 2897) so that
// a mark laid again in the same kind of area stands where the user last put
// it, also after a restart.
#include <cstdint>
#include <vector>

// The application's temporary data store and its two mails for the list.
constexpr int32_t APP_TEMP_STORE_ID = 2897;
constexpr int32_t BODYMARK_MAIL_SET_POSITIONS = 27497;
constexpr int32_t BODYMARK_MAIL_GET_POSITIONS = 27498;

class HBodyMarkPosiMng {
 public:
  struct PosiPara {
    int32_t imgmode = 0;    // the area's layout key
    int32_t ctrlindex = 0;  // the slot
    int16_t xposi = 0;      // top-left corner relative to the dock
    int16_t yposi = 0;
    friend bool operator==(const PosiPara&, const PosiPara&) = default;
  };

  // The stored position of (key, slot), else its default in a dock of that
  // size.
  void GetPosition(int32_t key, int32_t slot, int32_t width, int32_t height, int32_t& x, int32_t& y) const;
  static void DefaultPosition(int32_t key, int32_t slot, int32_t width, int32_t height, int32_t& x, int32_t& y);
  // Updates or appends the entry, then saves.
  void SetPosition(int32_t key, int32_t slot, int32_t x, int32_t y);
  void Reload();
  void Replace(const std::vector<PosiPara>& list) { m_list = list; }
  const std::vector<PosiPara>& List() const { return m_list; }

 private:
  void Save() const;
  std::vector<PosiPara> m_list;
};
