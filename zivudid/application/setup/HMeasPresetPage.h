#pragma once
// The measurement options of the System Preset pane: the option store's
// record in two copies, the one "Apply" stores and the one last read, so
// that the pane knows whether anything changed; "Load Factory" puts the
// store's factory options into the first after a question.
#include <cstdint>

#include "zivudid/application/setup/HSystemPresetDlg.h"
#include "zivudid/component/measure/presets/HMeasOptionPresetSvr.h"

class HCtrlAbstractFactory;

// The pages hold the whole measurement option record; they edit its units
// and OB display settings.
using HMeasOptionData = MeasOptionRecord;

class HMeasPresetPage : public HSystemPresetPage {
 public:
  // Both copies read from the store.
  HMeasPresetPage(int32_t id, const char* title);
  const char* GetClassName() const override { return "HMeasPresetPage"; }
  // The measurement pages build their whole tab, without the pane's title
  // label: showing and hiding go straight to the page's own steps.
  void CreateContent() override { OnPageShow(); }
  void ReleaseContent() override { OnPageHide(); }
  // The "Load Factory" button.
  void OnPageShow() override;
  bool IsPageModified() override { return IsOptionsModified(); }
  bool ApplyPage() override;
  // False when the store has no factory data, the user declines, or the
  // store could not load them; both copies stay as they were then.
  bool LoadFactory() override;
  // The working copy to the store, then the saved copy read back.
  virtual void StoreOptions();
  bool IsOptionsModified() const { return !MeasOptionsEqual(m_options, m_savedOptions); }
  const HMeasOptionData& GetOptions() const { return m_options; }
  const HMeasOptionData& GetSavedOptions() const { return m_savedOptions; }

 protected:
  HMeasOptionData& WorkingOptions() { return m_options; }
  // The pane's "Load Factory" (object 320) as a child of this page.
  void CreateLoadFactoryButton(HCtrlAbstractFactory* factory, int32_t x, int32_t y, int32_t width, int32_t height);

 private:
  HMeasOptionData m_options, m_savedOptions;
};
