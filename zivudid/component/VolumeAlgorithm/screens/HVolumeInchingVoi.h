#pragma once
// Inching the VOI with the trackball on the single 3D view: while the
// inching tool is on (mail 24950) and the render screen shows the 3D view
// alone, a finder of its own holds the trackball and every step sizes the
// VOI's edge of the section the view direction looks along, a count at a
// time. A change of the layout or of the selected view (mails 2208, 2216
// from the render image's transmitter) takes the trackball or gives it back.
// Application thread only.
#include <cstdint>
#include <memory>

#include "zivudid/component/imaging/marks/HViewFinding.h"

// A view finding that neither drags nor sizes: steps reach the factor's
// receiver as they come.
template <class DragTransform, class SizeTransform>
class HViewFinding;

template <>
class HViewFinding<void, void> : public HViewFindingBase {
 public:
  using HViewFindingBase::HViewFindingBase;
  const char* GetClassName() const override { return "HViewFinding"; }

 protected:
  void TransformMove(int32_t&, int32_t&) override {}
};

class HInchingVoiViewFind : public HObject {
 public:
  static constexpr int32_t kSwitchMail = 24950;
  HInchingVoiViewFind(HObject* parent, int32_t id) : HObject(parent, id) {}
  const char* GetClassName() const override { return "HInchingVoiViewFind"; }
  void OnMail(HMessage& record) override;
  virtual void Activate() = 0;
  virtual void Deactivate() = 0;
  virtual bool IsActive() const = 0;
  virtual bool CanInch() { return true; }
  bool IsEnabled() const { return m_enabled; }

 protected:
  // One trackball step: the VOI's section of the view direction sized by the
  // step turned round.
  void InchingStep(int32_t dx, int32_t dy);
  bool m_enabled = false;
};

class HSingle3DVoiViewFind : public HInchingVoiViewFind {
 public:
  static constexpr int32_t kObjectId = 3507, kStepMail = 2146;
  HSingle3DVoiViewFind(HObject* parent, int32_t id = kObjectId);
  ~HSingle3DVoiViewFind() override;
  const char* GetClassName() const override { return "HSingle3DVoiViewFind"; }
  void OnMail(HMessage& record) override;
  void Activate() override;
  void Deactivate() override;
  bool IsActive() const override;
  // The single layout with the 3D view selected.
  bool CanInch() override;
  const HViewFinding<void, void>& Finder() const { return *m_finder; }

 private:
  std::unique_ptr<HViewFinding<void, void>> m_finder;
};
