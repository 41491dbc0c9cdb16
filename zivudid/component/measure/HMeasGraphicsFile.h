#pragma once
// The measurement group of a saved still (tag 0x560000 among the file's
// groups): the calipers drawn on the image and the result groups the result
// window shows, so that reviewing the file draws them again. Its elements:
// 0x560064 the version (1), 0x560063 the mode value, 0x560065 the
// controllers, 0x56012D the result groups and 0x5601F5 the assigned results. Tags and lengths as every
// data set keeps them; the numbers inside are 32-bit little-endian.
//
// Controllers group: element 0 their count; controller i (from 1) a group
// holding 0 its name (one NUL), 1, 2, 3 three values, 10 its rulers: element
// 0 their count, ruler j (from 1) a group holding 0 a value, 1 the method
// code, 2 the image area (-1 none), 3 a 16-bit value, 4 a value, and the
// ruler's shapes under 10 to 17.
//
// Result groups: element 0 their count; group i (from 1) holding 0 its id,
// 1 a flag byte, 2 and 3 two values (3 is the group's state), 4 the count
// of operation ids and 5 the ids, 6 a value, 10 the count of items and 11 on
// the items: 0 the key text with its NUL, 1 the shown byte, 2 the label
// with its NUL (texts only when present), 4 the range state and 5 the unit
// (only when not 0), 6 the value's type, 7 its size and 8 its bytes, 9 the
// count of properties and 10 the properties, 8 bytes each.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/HFrmMeasState.h"
#include "zivudid/component/measure/HMeasResultGroup.h"
#include "zivudid/component/measure/HMeasView.h"
#include "zivudid/component/measure/calipers/HRuler.h"

class HElement;

namespace HMeasGraphicsFile {
constexpr int32_t kGroup = 0x560000;
constexpr int32_t kVersion = 0x560064;
constexpr int32_t kMode = 0x560063;
constexpr int32_t kControllers = 0x560065;
constexpr int32_t kResultGroups = 0x56012D;
// The results assigned to charts, each kept as a result group of one item:
// the group's id, flag byte and value 2 (16 bits of it), the item's value 4
// (the chart kind) and its measured value.
constexpr int32_t kAssignedResults = 0x5601F5;
constexpr int32_t kVersionValue = 1;
// More controllers, rulers, groups or items than this are not read back.
constexpr int32_t kMaxRecords = 256;
// Longest text a result item may keep.
constexpr int32_t kMaxText = 1024;
// Longest measured value a result item may keep.
constexpr int32_t kMaxValueBytes = 1 << 16;

// One measurement a still keeps, as the file's controller values hold it:
// A its key, B its number (the one its chart results name), C its
// operation (-1 none), and its rulers.
struct SavedController {
  int32_t key = 0;
  int32_t number = 0;
  int32_t operation = -1;
  std::vector<const HRuler*> rulers;
};
// The finished rulers as their measurements: a ruler the runtime described
// (`described`: its measurements, each with its rulers' keys) goes with its
// measurement, under the measurement's key, number and operation; any other
// one entry per key, in the rulers' order, with the number and operation its
// controller tells while it is there, else those the ruler was started with.
std::vector<SavedController> CollectControllers(const std::vector<const HRuler*>& rulers,
                                                const std::vector<HFrmControllerRecord>& described = {});

// A measurement a still gave back: its three values and its rulers drawn
// again (they stand among Contents::rulers).
struct RestoredController {
  int32_t key = 0;
  int32_t number = 0;
  int32_t operation = -1;
  std::vector<HRuler*> rulers;
};

// What a still keeps of its measurements.
struct Contents {
  int32_t mode = 0;
  std::vector<std::unique_ptr<HRuler>> rulers;
  std::vector<RestoredController> controllers;
  std::vector<HMeasResultGroup> groups;
  std::vector<HMeasGraphResultGroup> assigned;
};

// Adds the group to the data set under the mode (the study state's kind
// measured in), with the results assigned to charts; nothing when there is
// neither a measurement nor a result group. False when a value could not
// be written (the group is still added with what was written).
bool Write(const std::vector<SavedController>& controllers, const std::vector<HMeasResultGroup>& groups,
           HElement* dataSet, int32_t mode = 0, const std::vector<HMeasGraphResultGroup>& assigned = {});

// Reads the group of the data set (its values in memory) into a saved
// state: per controller its rulers' values, the shapes read for each and a
// ruler of its method made as a child of owner on the view (not drawn yet),
// the result groups and the assigned results. False, state as it was, when
// the group is missing
// or its version, mode or a count is not there; rulers whose shapes do not
// read whole, controllers left without rulers and items without a value
// are passed over.
bool ReadState(HElement* dataSet, HObject* owner, HRulerView* view, HFrmMeasState& state);
// What a state read gives: its rulers drawn finished from their shapes and,
// by its mode, its result groups (mode 0) or its assigned results (modes 1
// and 2), in the file's order. The state keeps the shapes until it is
// released.
void ApplyState(HFrmMeasState& state, Contents& out);
// ReadState, ApplyState, then the state released.
bool Read(HElement* dataSet, HObject* owner, HRulerView* view, Contents& out);
}  // namespace HMeasGraphicsFile
