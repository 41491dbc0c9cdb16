#pragma once
// Keeps six line parameters over a volume scan, which changes them: saved
// before it starts, set back after it ends.
#include <array>
#include <cstdint>

class HObject;

class HVolumeScanRestore {
 public:
  struct Kept {
    int32_t objectId;
    int32_t mailId;
    int32_t value;
  };

  // Reads the values (op 9) through the sender's mails.
  void Save(HObject& sender);
  // Sets them back (op 4) when they were saved; the display point range is
  // reset to its preset first, since its limits follow the depth.
  void Restore(HObject& sender);
  bool IsSaved() const { return m_saved; }

 private:
  std::array<Kept, 6> m_kept{
      {{3594, 24368, 0}, {3610, 24367, 0}, {3657, 24431, 0}, {3595, 24373, 0}, {3611, 24375, 0}, {3645, 24410, 0}}};
  bool m_saved = false;
};
