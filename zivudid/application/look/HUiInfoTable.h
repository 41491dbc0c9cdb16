#pragma once
// The skin style table: for every widget kind and draw state, the skin
// picture behind the widget, its stretch margins and the colour roles of its
// background, text and border. The look delegates read nothing else, so a
// skin is changed here and in the colour groups, never in a painter.
#include <array>
#include <cstdint>
#include <map>
#include <string>

// Draw states as the widgets report them.
enum HWidgetState : int32_t {
  WS_NORMAL = 0,
  WS_DISABLED = 1,
  WS_FLOAT = 2,
  WS_SINK = 3,
  WS_ACTIVE = 4,
  WS_MARKED = 5,
  WS_SELECTED = 7,
  WS_TICKED = 8,
  WS_TICKED_SINK = 9,
  WS_TICKED_FLOAT = 10,
  WS_TICKED_DISABLED = 11,
};

struct HUiInfo {
  std::string picture;  // empty: no picture
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t backRole = 5;  // -1: the widget class takes its background elsewhere
  int32_t textRole = 8;
  int32_t borderRole = 6;
};

class HUiInfoTable {
 public:
  static constexpr int32_t kKinds = 117;

  // Built on first use.
  static HUiInfoTable& Instance();
  // Fills roles then pictures once; later calls do nothing.
  void Build();
  bool IsBuilt() const { return m_built; }

  // The entry of (kind, state); a missing pair gets the default entry. A kind
  // outside 0..116 answers the default without being stored.
  const HUiInfo& Get(int32_t kind, int32_t state);

 private:
  HUiInfoTable() = default;
  void BuildColourRoles();
  void BuildPictures();

  std::array<std::map<int32_t, HUiInfo>, kKinds> m_slots;
  bool m_built = false;
};
