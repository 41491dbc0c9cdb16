#pragma once
// The measurement side's agent on the screen (object 2138): it puts the
// measurement soft keys on the soft-key bar while a measurement runs and
// answers the look-ups with which result windows and calipers get their
// screen resources (widget kinds, caliper marks, glyphs, a thumbnail list,
// a system data block). Application thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"

struct HMeasStartRecord;

constexpr int32_t MEAS_GUI_PROCESSOR_ID = 2138;

enum HMeasGuiMail : int32_t {
  MEAS_MAIL_STARTED = 3453,
  MEAS_MAIL_ENDED = 3454,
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

// One key of the measurement package: a command key, or a parameter key
// that shows its value through a converter and steps it at a receiver.
struct HMeasSoftKey {
  enum Kind : int32_t { COMMAND, PARAMETER };
  enum Converter : int32_t { NO_CONVERTER, MEAS_SIDE, MEAS_CURSOR };
  Kind kind;
  int32_t function;
  Converter converter;
  int32_t receiver;
  bool operator==(const HMeasSoftKey&) const = default;
};

struct HMeasKeyPackage {
  std::vector<HMeasSoftKey> keys;
  std::string name;
  int32_t value = 0;
  int32_t priority = 2;
};

// The processor's claim on the soft-key bar. The bar's own applicant takes
// this place once the bar is part of the program; until then the claim is
// only kept, so that the package and its life can be seen.
class HMeasKeysApplicant {
 public:
  virtual ~HMeasKeysApplicant() = default;
  virtual void Apply(const HMeasKeyPackage& package) { m_package = std::make_unique<HMeasKeyPackage>(package); }
  virtual bool HoldsRequest() const { return m_package != nullptr; }
  virtual void Release() { m_package.reset(); }
  const HMeasKeyPackage* GetPackage() const { return m_package.get(); }

 private:
  std::unique_ptr<HMeasKeyPackage> m_package;
};

class HMeasGUIMsgProcessor : public HObject {
 public:
  static constexpr int32_t kSideFunction = 0xA000;
  static constexpr int32_t kPointerKey = 32777;
  static constexpr int32_t kBlankKey = 0xD002;
  static constexpr int32_t kCursorFunction = 44981;
  static constexpr int32_t kMeasControllerId = 2141;

  HMeasGUIMsgProcessor(HObject* parent, int32_t id);
  ~HMeasGUIMsgProcessor() override;
  const char* GetClassName() const override { return "HMeasGUIMsgProcessor"; }
  void OnMail(HMessage& record) override;
  HMeasKeysApplicant* GetApplicant() const { return m_applicant.get(); }
  // The package for a start record (none when it shows no keys).
  static std::unique_ptr<HMeasKeyPackage> BuildMeasKeys(const HMeasStartRecord* record);

 private:
  void ShowMeasKeys(const HMeasStartRecord* record);

  std::unique_ptr<HMeasKeysApplicant> m_applicant;
};
