#pragma once
// The texts of the biopsy guide's menus and dialogs: a bracket's name by its
// place in the probe's list, a channel's letter or "All", a channel's angle
// and position, and the dot sizes. Each returns a newly allocated text the
// caller releases with delete[], or none.
#include <cstdint>
#include <string>
#include <vector>

#include "zivudid/framework/arch/HParamToStr.h"

// One bracket the current probe takes, by its name.
struct HPunctureShelfModelMapItem {
  std::string name;
};

class HPunctureShelfModelIndexToStr : public HParamToStr {
 public:
  // The list stays the owner's and is read at each call.
  explicit HPunctureShelfModelIndexToStr(const std::vector<HPunctureShelfModelMapItem>& names) : m_names(names) {}
  char* Convert(intptr_t value) const override;

 private:
  const std::vector<HPunctureShelfModelMapItem>& m_names;
};

// "A" for the first channel of the current B image's bracket, "B" for the
// second, ...; "All" at the channel count; empty otherwise.
class HPunctureThimbleSelectionMenuStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// The value is the address of a float. Empty while "All" of a bracket with
// several channels is chosen: no one channel's value stands for them.
class HPunctureThimbleAngleMenuStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

// Centimetres shown as millimetres, "12.5mm".
class HPunctureThimbleLocationMenuStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};

namespace HPuncturePilotSpec {
// 0 "Thin", 1 "Medium", 2 "Thick"; none for any other value.
class HLineStyleToStr : public HParamToStr {
 public:
  char* Convert(intptr_t value) const override;
};
}  // namespace HPuncturePilotSpec
