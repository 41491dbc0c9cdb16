#pragma once
// The control panel as the program sees it (object 10): records from the
// panel's protocol port become events of the kernel's key queue. Encoder
// turns and slider moves are paced by accumulating builders, so that a burst
// of reports becomes one event: encoders at most every 5 ms (type 13, key 150
// plus the encoder), sliders at most every 100 ms (type 2). Panel scan codes
// become logical key ids through the scan table.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/application/periapp/keyboard/HKeyApp.h"
#include "zivudid/application/periapp/keyboard/HPanelConfig.h"
#include "zivudid/framework/arch/HLogicalPanel.h"

constexpr int32_t PANEL_EVENT_SLIDERS = 2;
constexpr int32_t PANEL_EVENT_KEY = 1;
constexpr int32_t PANEL_EVENT_ENCODER = 13;

class HEncoderBuilder : public HCumulativeInputBuilder {
 public:
  static constexpr uint32_t kPaceMs = 5;
  explicit HEncoderBuilder(int32_t count) : HCumulativeInputBuilder(2), m_sums(static_cast<size_t>(count)) {}
  bool Accepts(bool all, int32_t index) override { return all || index < static_cast<int32_t>(m_sums.size()); }
  void Add(uint8_t index, uint8_t value) override;
  bool IsDue() override;
  void Flush() override;

 private:
  std::vector<int32_t> m_sums;
};

// The slider event's value is a handle of the builder's positions: the key
// record's value word is 32 bits and cannot hold their address.
class HStcBuilder : public HCumulativeInputBuilder {
 public:
  static constexpr uint32_t kPaceMs = 100;
  explicit HStcBuilder(int32_t count);
  ~HStcBuilder() override;
  bool Accepts(bool all, int32_t index) override { return all || index < Count(); }
  void Add(uint8_t index, uint8_t value) override;
  bool IsDue() override;
  void Flush() override;
  // The first positions of the builder take the bytes given (at most count).
  void SetAll(const uint8_t* positions, size_t count);
  // Tells the operation logger, then posts the positions whatever changed.
  void Publish(HObject& sender);
  const uint8_t* Positions() const { return m_positions.data(); }
  int32_t Count() const { return static_cast<int32_t>(m_positions.size()); }

 private:
  void Post();
  std::vector<uint8_t> m_positions;
  bool m_dirty = false;
  int32_t m_handle;
};

// The positions a slider event's value stands for; null for another value.
const uint8_t* SliderPositionsOf(int32_t handle);

// The panel application and its key hardware, opened together; the panel
// firmware upgrade reaches the application through the current link.
class HKeyAppLink {
 public:
  HKeyAppLink(HKeyAppInterface* app, HKeyHalInterface* hal);
  ~HKeyAppLink();
  HKeyAppLink(const HKeyAppLink&) = delete;
  HKeyAppLink& operator=(const HKeyAppLink&) = delete;
  HKeyAppInterface* GetApp() const { return m_app; }
  static HKeyAppLink* Current();

 private:
  HKeyAppInterface* m_app;
  HKeyHalInterface* m_hal;
};

struct HAnswerArea {
  std::vector<uint8_t> buffer;
  int32_t length = 0;
  bool valid = false;
};

class HPanelBase : public HObject, public HAbstractPanel {
 public:
  // Without key hardware and application the panel takes only what other
  // inputs put into the key queue.
  HPanelBase(HObject* parent, HKeyHalInterface* hal, HKeyAppInterface* app, const HPanelConfig* config);
  ~HPanelBase() override;
  void OnMail(HMessage& record) override;

  void Open() override {}
  void Close() override {}
  void Reset() override {}
  void Configure() override {}
  void SetKeyLight(int32_t code, int32_t value) override;
  bool ReadReport() override { return PollDevice(); }
  void Spare1() override {}
  void Spare2() override {}

  // Takes one record of the panel application; false when there is none.
  bool PollDevice();
  virtual bool FilterKey(int32_t, int32_t) { return false; }
  virtual bool DrainInputs() { return true; }
  void ResyncSliders();
  // The sliders stand at these PANEL_SLIDERS positions now, as a panel
  // frame would have said: what the panel is asked for next.
  void LatchSliders(const uint8_t* positions);
  virtual void ApplyPresets() {}

  uint8_t GetModifiers() const { return m_modifiers; }
  const HAnswerArea& SliderBlock() const { return m_areas[kSliderArea]; }
  const HAnswerArea& Answer3() const { return m_areas[kAnswer3]; }
  HStcBuilder* GetSliderBuilder() const { return m_sliders.get(); }
  HKeyAppInterface* GetKeyApp() const { return m_app; }

 protected:
  enum { kAnswer0, kAnswer3, kAnswer2, kSliderArea, kAreas };
  void InstallLogicalPanel(HLogicalPanel* logical);
  bool AnswerMail(int32_t area, HMessage& record);

  uint8_t m_modifiers = 0;
  HKeyHalInterface* m_hal;
  HKeyAppInterface* m_app;
  const HPanelConfig* m_config;

 private:
  void Batch(const KeyBoard_Common_Input& first, HCumulativeInputBuilder& builder);
  std::unique_ptr<HKeyAppLink> m_link;
  std::unique_ptr<HEncoderBuilder> m_encoders;
  std::unique_ptr<HStcBuilder> m_sliders;
  HAnswerArea m_areas[kAreas];
};
