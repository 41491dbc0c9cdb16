#pragma once
// The imaging tree's 3D/4D on/off: the panel's 3D/4D key reaches it through
// the chief controller and toggles it; each change is published to the
// volume capture, which starts or stops on it.
#include "zivudid/application/UltraSys/Para/HBoolParameter.h"
#include "zivudid/component/VolumeImaging/HVolumeCapture.h"

class HVolumeAppOnOff : public HBoolParameter {
 public:
  explicit HVolumeAppOnOff(HObject* parent) : HBoolParameter(parent, VolumeCaptureMail::kVolumeOnOffId) {
    Configure(VolumeCaptureMail::kVolumeOnOffMail, VolumeCaptureMail::kVolumeOnOffChanged, false);
  }
};
