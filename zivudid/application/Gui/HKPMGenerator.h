#pragma once
// The soft keys and the image menu's rows of an image menu kind: the kind's
// catalogue page and layout state (live or frozen), the probe type of the
// image concerned, the user's layout of that page and state from the
// key-plus-menu store, and one key spec or menu row per function of the
// layout, from the page's catalogue item.
// Variable functions stand for one of several, chosen by the imaging state
// when the keys are made. Application thread only; keeps only what it
// last built the bar for.
#include <cstdint>
#include <vector>

struct HKPMLayoutEntry;
class HMenuElemPackageSpec;
class HMultiButtonPackageSpec;

class HKPMGenerator {
 public:
  static HKPMGenerator& GetInstance();
  virtual ~HKPMGenerator() = default;
  // The page (-1 for none) and, for a kind with a page, the layout state
  // (1 live, 2 frozen); the state is left as it was otherwise.
  void MapMenuKind(int32_t menuKind, int32_t& page, int32_t& freezeBit) const;
  // 1, 2 or 4 for probe types 0, 1 and 2 of the page's image; 0 otherwise.
  int32_t GetProbeTypeBits(int32_t page) const;
  // Fills the entry with the store's layout of the page for the entry's
  // probe type and state bits; an entry the store keeps none for stays as
  // it was.
  void LoadLayout(HKPMLayoutEntry& entry, int32_t page) const;
  // At most one key spec for the function on the page.
  void AddSoftKey(int32_t funcId, int32_t page, HMultiButtonPackageSpec* package) const;
  // The function a variable function stands for now; the empty key for
  // none, -1 for an id that is not variable.
  int32_t ResolveFuncId(int32_t funcId) const;
  // At most one menu row for the function on the page: a parameter, a
  // command, a list to choose from or an on/off row, as its item says.
  void AddMenuRow(int32_t funcId, int32_t page, HMenuElemPackageSpec* menu) const;
  // The whole sequence for a menu kind; answers the layout state used.
  int32_t Fill(int32_t menuKind, HMultiButtonPackageSpec* package) const;
  // The same for the image menu's rows.
  int32_t FillMenu(int32_t menuKind, HMenuElemPackageSpec* menu) const;
  // The probe type bits the bar was last built with for the page; 0 when
  // the last bar was of another page (or none was built).
  int32_t LastProbeTypeBits(int32_t page) const { return page == m_lastPage ? m_lastProbeBits : 0; }

 private:
  // The page, probe type bits and layout state of a menu kind.
  struct Situation {
    int32_t page = -1, probeBits = 0, freezeBit = 0;
  };
  Situation SituationOf(int32_t menuKind) const;
  HKPMLayoutEntry Layout(const Situation& s) const;
  mutable int32_t m_lastPage = -1;
  mutable int32_t m_lastProbeBits = 0;
};
