#pragma once
// The record a caller hands to a parameter (mail data, op 82) to receive the
// list of the values it can take, and the integer arithmetic that parameters
// and embedded value fields share.
#include <cstdint>
#include <memory>
#include <vector>

#include "src/kernel/HMail.h"

struct HParamValueList {
  // Set when the value list is a list of its own (floats); clear when the
  // entry list is at the same time the list of values.
  uint8_t apart = 0;
  // Integer and on/off values: the values. Float values: the indices 0, 1, ...
  std::unique_ptr<std::vector<int32_t>> entries;
  // Float values, present only while apart.
  std::unique_ptr<std::vector<float>> values;

  void Release() {
    entries.reset();
    values.reset();
    apart = 0;
  }
  bool HasLists() const { return entries != nullptr; }
  // The integer values, or none for a float list.
  const std::vector<int32_t>* IntValues() const { return apart ? nullptr : entries.get(); }
};

// 32-bit two's-complement arithmetic: a step past the int32 range wraps as
// the front end's values always have, without undefined behaviour.
inline int32_t ParaAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t ParaSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t ParaMul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// Above the maximum gives the minimum when wrapping, else the maximum; below
// the minimum the other way round.
inline void ClampParaValue(int32_t& v, int32_t maximum, int32_t minimum, bool wrap) {
  if (v > maximum)
    v = wrap ? minimum : maximum;
  else if (v < minimum)
    v = wrap ? maximum : minimum;
}

// The float form: the second test runs also after the first moved the value.
inline void ClampParaFloat(float& v, float maximum, float minimum, bool wrap) {
  if (v > maximum) v = wrap ? minimum : maximum;
  if (v < minimum) v = wrap ? maximum : minimum;
}

// Fills minimum, minimum + step, ... up to the maximum into the record (which
// must have been released). A step that is not positive lists in steps of 1,
// so a list always ends. False, and no lists, for an empty or inverted range.
bool FillIntValueList(HParamValueList& list, int32_t maximum, int32_t minimum, int32_t step);
// The two values of an on/off value: 0 and 1.
void FillSwitchValueList(HParamValueList& list);

// Op 82 answered from the record that the mail's data points to (nothing for
// a null word): the record is released and refilled; the result points to
// it, or is null when an integer range is empty.
void AnswerIntValueList(HMessage& record, int32_t maximum, int32_t minimum, int32_t step);
void AnswerSwitchValueList(HMessage& record);
// Float values: the values in the record's own float list, their indices in
// the entry list; the result stays as it was, or is 0 for an empty range.
void AnswerFloatValueList(HMessage& record, float maximum, float minimum, float step);
