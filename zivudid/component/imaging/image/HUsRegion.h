#pragma once
// The calibration of one image area of a stored or sent screen: where the
// area lies, what it shows, the physical size of a pixel in each direction
// and a reference pixel with its physical value (what a DICOM reader needs
// to measure on the picture). Kept in an image file as a list group of
// tagged values, little-endian, written field by field.
#include <cstdint>

class HElement;
class HFile;

struct HUsRegion {
  static constexpr int32_t kTextBytes = 64;
  uint16_t spatialFormat = 0;  // 1 two-dimensional, 2 M mode, 3 spectral
  uint16_t dataType = 0;       // 1 tissue, 3 PW spectrum, 4 CW spectrum
  uint32_t flags = 0;
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  uint16_t unitsX = 0, unitsY = 0;  // 3 cm, 4 seconds, 7 cm/s
  double deltaX = 0, deltaY = 0;
  int32_t referenceX = 0, referenceY = 0;  // relative to (minX, minY)
  double referenceValueX = 0, referenceValueY = 0;
  uint8_t reserved = 0;
  char probeName[kTextBytes] = {};
  char examMode[kTextBytes] = {};
  uint8_t pairFlag = 0;

  // Appends the region as a group with the tag under parent.
  bool WriteElement(HElement* parent, int32_t tag) const;
};

// The most regions a screen gives: four B images each with an M strip, the
// spectra, three anatomical M lines, the extra B image and the wide view.
constexpr int32_t kMaxUsRegions = 16;

// The group of an image file's data under which it keeps its regions.
constexpr int32_t kUsRegionFileTag = 7;

// Writes count regions as a list group with the tag under parent: tag 1 the
// count, region i under tag i + 2. False when count is out of range or a
// write fails.
bool WriteUsRegionList(HElement* parent, int32_t tag, const HUsRegion* regions, int32_t count);

// Reads the list with the tag under parent into regions (the first
// capacity of them); the number read, 0 when the list is absent or any
// number of a region is missing or of the wrong size (regions are then left
// as they were). Values left on file are read from file (null: memory only).
int32_t ReadUsRegions(HElement* parent, int32_t tag, HUsRegion* regions, int32_t capacity, HFile* file);
