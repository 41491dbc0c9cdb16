#pragma once
// The picture beside the top of a B image's first scan line that tells the
// image's display state, kept inside the image.
#include <cstdint>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/component/imaging/views/HMarkImgQuery.h"
#include "zivudid/framework/simulator/HGraphObject.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/framework/widgets/HStaticCtrls.h"

class HCoordiConvert;

// Asked up the parent chain (data: picture index), answered with a picture
// (HDIB) or none.
constexpr int32_t VIEW_NOTIFY_PICTURE = 4081;

class HBValidIcon : public HObject {
 public:
  HBValidIcon(HObject* parent, int32_t id, HGraphObject* owner, const HMarkImgQuery* proxy, HCoordiConvert* convert);
  ~HBValidIcon() override;
  const char* GetClassName() const override { return "HBValidIcon"; }
  // Places and shows the icon from the image's present geometry.
  void Update();
  // Shows the picture of kind (flag: the image is current) at (x, y) in the owner.
  void Show(int32_t kind, bool flag, int32_t x, int32_t y);
  void SetCoordiConvert(HCoordiConvert* convert) { m_convert = convert; }
  HPicture* GetPicture() const { return m_picture; }

 private:
  HPicture* m_picture = nullptr;
  std::unique_ptr<HImage> m_image;
  const HMarkImgQuery* m_proxy;
  HCoordiConvert* m_convert;
  HGraphObject* m_owner;
};
