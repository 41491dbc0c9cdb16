#pragma once
// How the image views read an image: they ask the image object (by id, mail
// 24951 with the kind of reading face wanted) for its read-only face and use
// only that. Application thread only.
#include <cstdint>


class HCinePlayer;
class HImgQueryProxy;
class HViewCinePlayer;


enum HImgProxyKind : uint16_t {
  IMG_PROXY_BC = 0,
  IMG_PROXY_M = 1,
  IMG_PROXY_PW = 2,
  IMG_PROXY_CW = 3,
  IMG_PROXY_ECG = 4,
  IMG_PROXY_VOLUME = 6,
  IMG_PROXY_PANORAMIC = 7,
  IMG_PROXY_AM = 9,
  // Whatever kind the image is.
  IMG_PROXY_OWN = 10,
};

// The part of an image's read-only face that the views use.
class HViewImgQuery {
 public:
  virtual ~HViewImgQuery() = default;
  // The image has nothing to show: not live, and no frames to review.
  virtual bool IsCineEmpty() const = 0;
  virtual bool IsLive() const = 0;
  virtual bool IsCurrent() const = 0;
  // The image's rectangle on the screen.
  virtual int32_t GetRectX() const = 0;
  virtual int32_t GetRectY() const = 0;
  virtual int32_t GetRectHeight() const = 0;
  virtual int32_t GetRectWidth() const = 0;
  virtual int32_t GetImgId() const = 0;
  virtual int32_t GetImgType() const = 0;
  // B images: the 1-based number shown in titles (0: none) and, on a
  // bi-plane probe, the plane (0 or 1).
  virtual int32_t GetImageNumber() const { return 0; }
  virtual int32_t GetPlane() const { return 0; }
  // Colour kind (0 none, 1 colour, 2 power, 3 tissue velocity, 4 tissue
  // energy), the two ends of the colour scale and the current map's name.
  virtual int32_t GetColorKind() const { return 0; }
  virtual float GetColorScaleUpper() const { return 0; }
  virtual float GetColorScaleLower() const { return 0; }
  virtual const char* GetColorMapName() const { return ""; }
  // PW images: 1 while the spectrum is tissue Doppler's.
  virtual int32_t GetTissueDopplerMode() const { return 0; }
  // B images: the tissue equalisation is on.
  virtual bool IsTeqOn() const { return false; }
  // The image's cine player, none without a cine partition.
  virtual const HViewCinePlayer* GetCinePlayer() const { return nullptr; }
  // The image's frozen cine is under review, its bar wanted.
  virtual bool IsCineReviewed() const { return false; }
};

// The face of that kind of the image imageId, or none when there is no such
// object or it has no face of that kind. An image answers the mail with its
// query proxy; a proxy that is itself a view face is used as it is, any
// other is wrapped in a face that reads the proxy and its image. A wrapper
// lives as long as the program, so a view may keep it as long as the proxy.
const HViewImgQuery* QueryViewImage(int32_t imageId, uint16_t kind);

// The image's own query proxy behind a face QueryViewImage gave: what the
// image answers to mail 24951, and what the view answers its parts for it.
const HImgQueryProxy* ImgQueryProxyOf(const HViewImgQuery* face);

// A cine player as the views read it; it lives as long as the program.
const HViewCinePlayer* ViewCinePlayerOf(const HCinePlayer* player);
