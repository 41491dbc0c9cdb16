#pragma once
// Every displayed B/C picture, published in a named shared-memory block so
// that another process on the machine can read the live image with a few
// geometry values. This program only writes; the reader clears the ready
// flag once it took a picture, and a picture that comes before that is
// dropped. The block's name comes from the environment configuration's
// "MappingImage" (a plain name; without it nothing is published); it is
// made readable and writable by the owner only.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pal/HLock.h"

constexpr size_t MAPPING_IMAGE_BYTES = 16777252;
constexpr size_t MAPPING_PICTURE_AT = 16;
constexpr size_t MAPPING_PICTURE_BYTES = 16777216;
constexpr size_t MAPPING_GEOMETRY_AT = 16777232;

class HMappingImage {
 public:
  static HMappingImage& GetInstance();
  ~HMappingImage();
  HMappingImage(const HMappingImage&) = delete;
  HMappingImage& operator=(const HMappingImage&) = delete;

  // Ready flag 0, the size and the byte count of a picture.
  void SetPictureSize(int32_t width, int32_t height);
  // SetPictureSize unless the block holds that size already.
  void KeepPictureSize(int32_t width, int32_t height);
  // count pixels of 32 bits; false (nothing written) while the last picture
  // was not taken, when it does not fit, or without a block.
  bool WritePicture(const uint32_t* pixels, int32_t count);
  // The same from an 8-bit picture through its palette.
  bool WritePicture(const uint8_t* picture, const uint32_t* palette, int32_t count);
  void SetGeometryKind(int32_t kind);
  void SetDepthValue(float depth);
  void SetScale(float scale);
  void SetAngle(float angle);
  void SetWidth(float width);

  // The block as mapped (null without one): tests.
  const uint8_t* View();
  // Gives the block up (and removes its name); the next use maps it again.
  void Close();

 private:
  HMappingImage() = default;
  uint8_t* Ready();
  void PutInt(size_t at, int32_t v);
  void PutFloat(size_t at, float v);

  // Guards the mapping as it is made; the fields are written lock-free.
  HOperationSystem::HLock m_lock;
  uint8_t* m_view = nullptr;
  std::string m_name;
  std::string m_tried;
};
