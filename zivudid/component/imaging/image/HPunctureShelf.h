#pragma once
// The live biopsy guide (object 3790): which of the current probe's
// brackets is mounted, which of its channels is in use ("All": the channel
// count), and whether the guide is shown. Every change is published to the
// images (the bracket in force as 2039, then 2040 bracket, 2041 channel,
// 2044 shown). The calibration of the channels' positions and angles is not
// kept here yet: the brackets are the probe's factory ones.
// Application thread only.
#include <cstdint>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HPunctureShelf : public HObject {
 public:
  static constexpr int32_t kObjectId = BIOPSY_BRACKET_ID;
  static constexpr int32_t kOwnMail = 24536, kChannelMail = 24537, kBracketMail = 24540, kShownMail = 24541,
                           kListMail = 24546;
  static constexpr int32_t kBracketTarget = 2039, kBracketChanged = 2040, kChannelChanged = 2041,
                           kShownChanged = 2044;
  explicit HPunctureShelf(HObject* parent) : HObject(parent, kObjectId) {}
  const char* GetClassName() const override { return "HPunctureShelf"; }
  void OnMail(HMessage& record) override;

  // The probe's brackets afresh, the first one mounted (a bracket of one
  // channel on it, else "All"), published whole.
  void Init();
  const HPunctureShelfSpec& GetCurrent() const { return m_current; }
  const std::vector<HPunctureShelfSpec>& GetTable() const { return m_table; }
  int32_t GetBracket() const { return m_bracket; }
  int32_t GetChannel() const { return m_channel; }
  bool IsShown() const { return m_shown; }

 private:
  void ClampAll();
  void LoadBracket();
  void Sync();
  void BuildLists();
  void Publish();

  std::vector<HPunctureShelfSpec> m_table;
  HPunctureShelfSpec m_current;
  int32_t m_bracket = 0;
  int32_t m_channel = 0;
  bool m_shown = false;
  bool m_bracketChanged = false, m_channelChanged = false, m_shownChanged = false;
  // Element 0 the count, then the values, as a value list answers.
  std::vector<int32_t> m_bracketValues{0};
  std::vector<int32_t> m_channelValues{1, 0};
};

// The probe id the current B image shows, 0 without one.
int32_t CurrentBImageProbe();
