#pragma once
// The images' proxy for the applications (object 4230): it describes the
// images the display shows, for the measurement side and the other
// applications that may not reach the imaging objects themselves. The
// imaging change sets it is sent need nothing of it yet.
#include "src/kernel/HObject.h"
#include "zivudid/component/ultrasys/src/algorithm/HImgDescription.h"

struct HDispModeInfo;

class HImgAppProxy : public HObject {
 public:
  explicit HImgAppProxy(HObject* parent);
  void OnMail(HMessage& record) override;
};

// The display mode's images in the display's order: the 2-D images, the M
// strips, the PW and CW spectra, the rendered volume.
void DescribeDisplayedImages(const HDispModeInfo& info, HImgDescription& out);
