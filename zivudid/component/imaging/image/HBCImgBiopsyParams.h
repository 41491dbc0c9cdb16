#pragma once
// The B image's own biopsy guide settings: whether the guide is drawn on it
// and in which line style, and which kit entry (bracket and channel) it
// shows. Both report their values to the image (child notification 4024 to
// store, apply and publish; 4059 to store only), so a frozen or reloaded
// image keeps its choice.
#include <cstdint>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

class HPuncturePilot : public HObject {
 public:
  static constexpr int32_t kLocalId = 16385;
  static constexpr int32_t kShownMail = 25004;
  static constexpr int32_t kStyleMail = 25005;
  static constexpr int32_t kOwnMail = 25017;
  static constexpr int32_t kShownDisplayId = 2281;
  static constexpr int32_t kStyleDisplayId = 2282;
  explicit HPuncturePilot(HObject* image) : HObject(image, kLocalId) {}
  const char* GetClassName() const override { return "HPuncturePilot"; }
  void OnMail(HMessage& record) override;

  void Set(bool shown, int32_t style);
  void SetShown(bool shown);
  void RefreshShown();
  void Refresh() { ShowValues(); }
  // The preset's switch and line style; the switch only with the image's
  // guide flag when the image's bracket has no channel. Stored, not applied.
  void Init();
  void HandleShownMail(HMessage& record);
  void HandleStyleMail(HMessage& record);
  void LoadFromPreset(const HPuncturePresetSpec& preset);
  void ClampStyle();
  void SetChangeFlags(bool v);
  // Sends both values to the image again, to be applied and published.
  void ApplyAll() {
    m_shownChanged = m_styleChanged = true;
    Changed();
  }
  bool IsShown() const { return m_shown; }
  int32_t GetLineStyle() const { return m_style; }

 private:
  bool GuideFlag() { return NotifyParent(4062, 0, 0) != 0; }
  // Nothing to apply of its own: the values are the image's to apply.
  void Changed() { SendValues(); }
  void SendValues();
  void ShowValues();

  bool m_shown = false;
  int32_t m_style = 0;
  bool m_shownChanged = false;
  bool m_styleChanged = false;
};

// The image's kit choice: "Off", then each bracket of the probe, a bracket
// of several channels as "All" and one entry per channel ("name/A", ...).
// Choosing one switches the live guide to that bracket and channel through
// the biopsy guide controller; the value (the entry's index) is the image's
// display value 2457, so a frozen or reloaded image shows the same choice.
class HBePunctureShelfParam : public HObject {
 public:
  static constexpr int32_t kLocalId = 16417;
  static constexpr int32_t kOwnMail = 25263;
  static constexpr int32_t kNameMail = 25264;
  static constexpr int32_t kMaximumMail = 25265;
  static constexpr int32_t kDisplayId = 2457;
  struct HItemSpec {
    int32_t index;
    int32_t bracket;  // place in the probe's bracket list; -1 for "Off"
    int32_t channel;  // the channel count for "All"; -1 for "Off"
    char name[20];
  };
  explicit HBePunctureShelfParam(HObject* image);
  const char* GetClassName() const override { return "HBePunctureShelfParam"; }
  void OnMail(HMessage& record) override;

  void Init();
  void BuildItems();
  void Rebuild(int32_t flag);
  void SelectForImage(int32_t mode);
  // The entry of the image's bracket and its chosen channel.
  void SelectForSpec();
  void SelectFromPreset();
  // The list built again for the image's bracket in force; a choice the new
  // list no longer holds falls back to "Off".
  void TakeBracketInForce();
  void Refresh();
  void ApplyAll() { Changed(); }
  int32_t GetValue() const { return m_value; }
  int32_t GetMaximum() const { return static_cast<int32_t>(m_items.size()) - 1; }
  const std::vector<HItemSpec>& GetItems() const { return m_items; }

 private:
  void Changed();
  void ApplySelection(int32_t old);
  bool HasImageGuide();
  // The entry of bracket b and channel c; 0 ("Off") when none.
  int32_t Find(int32_t bracket, int32_t channel) const;
  void SelectBracket(const HPunctureShelfSpec* bracket);
  const HPunctureShelfSpec* ImageBracket();

  int32_t m_value = 0;
  std::vector<HItemSpec> m_items;
  std::vector<int32_t> m_valueList;
};
