#pragma once
// The invisible stand-in (object 2148) for the measurement results on the
// imaging screen: it makes the result window, places it where it stood the
// last time in the same image layout (nine layout keys, kept in the
// result-window position store across restarts), gives it its colour and
// hands it the result mails. Application thread only.
#include <cstdint>
#include <vector>

#include "zivudid/component/measure/presets/HMeasInterfaces.h"
#include "zivudid/component/measure/presets/HMeasPresetStores.h"
#include "zivudid/framework/simulator/HGraphObject.h"

class HGraphResultWindow;
class HResultWindow;

// The stored placements, one per layout key at most, process-wide; loaded
// from the position store when first used.
class HResultWindowPosList {
 public:
  // For each key below count: the stored entry, or {key, -1, -1, 0, 0}.
  bool GetPositions(std::vector<HResultWindowPos>& out, int32_t count) const;
  // Refused (false) while x or y is below 0; replaces the key's entry or
  // adds one, then saves the list.
  bool StorePosition(const HResultWindowPos& position);
  void Load();
  const std::vector<HResultWindowPos>& Entries() const { return m_entries; }

 private:
  std::vector<HResultWindowPos> m_entries;
};
HResultWindowPosList& GetResultWindowPosList();
// Forgets the list and the run's default table (tests, a new run).
void ResetResultWindowPlacements();


class HResultView : public HGraphGroup {
 public:
  HResultView(HObject* parent, int32_t id, int16_t x, int16_t y, bool externalPlacement);
  ~HResultView() override;
  const char* GetClassName() const override { return "HResultView"; }
  void OnMail(HMessage& record) override;

  // The layout key 0..8 of a display layout.
  static int32_t GetPlacementKey(const HMeasImgInterface::DisplayLayout& layout, HMeasImgInterface* image);
  // The first stored placement of the entry's key that has a place takes
  // the entry's place whole; false when none does.
  static bool MergeStoredPlacement(HResultWindowPos& entry, const std::vector<HResultWindowPos>& stored);
  // The run's default of the placement's key becomes the placement.
  static void StoreDefaultPlacement(const HResultWindowPos& placement);
  void OnImageLayoutChanged();
  void ReloadPlacement();
  void RefreshResultWindow();
  HResultWindow* GetResultWindow() const { return m_window; }
  // The charts of the curve measurements, a child made with the view.
  HGraphResultWindow* GetGraphWindow() const { return m_graphs; }
  const HResultWindowPos& GetPlacement() const { return m_placement; }
  uint32_t GetColour() const;

 private:
  void ResolvePlacement();
  void CreateWindows();
  void ApplyColour();
  void PlaceWindow();

  HResultWindow* m_window = nullptr;
  HGraphResultWindow* m_graphs = nullptr;
  HResultWindowPos m_placement;
  bool m_loaded = false;
  uint32_t m_colour = 0x1E1E1E;
  bool m_stored = false;
  bool m_external;
};
