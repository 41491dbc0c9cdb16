#pragma once
// The measurement side's agent on the screen (object 2138): it puts the
// measurement soft keys on the soft-key bar while a measurement runs and
// answers the look-ups with which result windows and calipers get their
// screen resources (widget kinds, caliper marks, glyphs, a thumbnail list,
// a system data block). Application thread only.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/measure/runtime/HMeasRuntimeMails.h"

class HMultiButtonPackageSpec;
class HMultiButtonResApplicant;
struct HMeasStartRecord;

constexpr int32_t MEAS_GUI_PROCESSOR_ID = 2138;

enum HMeasGuiMail : int32_t {
  MEAS_GUI_MAIL_GLYPH = 26490,
  MEAS_GUI_MAIL_WIDGET_KIND = 26491,
  MEAS_GUI_MAIL_SYSTEM_DATA = 26492,
  MEAS_GUI_MAIL_THUMB_LIST = 26528,
  MEAS_GUI_MAIL_CALIPER_MARK = 26529,
};

constexpr int32_t MEAS_SYSTEM_DATA_ID = 0xF01A;

// Whether the measurement keys were last released (true) or applied.
bool& MeasKeysReleased();

// A dot pattern as the bit patterns read it: point count, 0, two words of
// the pattern's kind, x and y offset, width, height, then x, y per point.
const int16_t* CaliperMarkPattern(int32_t style, int32_t size);
const int16_t* GlyphPattern(int32_t index);

class HMeasGUIMsgProcessor : public HObject {
 public:
  static constexpr int32_t kSideFunction = 0xA000;
  static constexpr int32_t kPointerKey = 32777;
  static constexpr int32_t kBlankKey = 0xD002;
  static constexpr int32_t kCursorFunction = 44981;
  static constexpr int32_t kMeasControllerId = MEAS_MANAGER_OBJECT_ID;

  HMeasGUIMsgProcessor(HObject* parent, int32_t id);
  ~HMeasGUIMsgProcessor() override;
  const char* GetClassName() const override { return "HMeasGUIMsgProcessor"; }
  void OnMail(HMessage& record) override;
  HMultiButtonResApplicant* GetApplicant() const { return m_applicant.get(); }
  // The soft keys for a start record (none when it shows no keys).
  static std::unique_ptr<HMultiButtonPackageSpec> BuildMeasKeys(const HMeasStartRecord* record);

 private:
  void ShowMeasKeys(const HMeasStartRecord* record);
  bool HoldsRequest();
  void ReleaseRequest();

  std::unique_ptr<HMultiButtonResApplicant> m_applicant;
};
