#pragma once
// The nodes that make a study's menu entries: one is made for each item of
// the study's definition, asked for the item's entries and deleted again.
// A plain or composite operation gives its own entry, a study of studies an
// entry opening it, a spectral trace operation the entries of its links.
#include <cstdint>
#include <memory>
#include <vector>

#include "zivudid/component/measure/runtime/HMeasTree.h"

class HMenuController : public HMeasControlBaseElement {
 public:
  // key: the definition of the entry.
  HMenuController(HMeasControlBaseElement* study, int32_t key) : HMeasControlBaseElement(study, key) {}
  // Appends the entries; answers how many.
  virtual int32_t FillMenuEntries(std::vector<HMeasMenuItem>& entries);
};

class HStudyMenuController : public HMenuController {
 public:
  using HMenuController::HMenuController;
  int32_t FillMenuEntries(std::vector<HMeasMenuItem>& entries) override;
};

class HTraceMenuController : public HMenuController {
 public:
  using HMenuController::HMenuController;
  int32_t FillMenuEntries(std::vector<HMeasMenuItem>& entries) override;
};

// The spectrum's trace methods.
bool IsTraceMethod(int32_t method);
// A trace operation whose links are offered on a menu of their own.
bool IsTraceSubMenu(int32_t key);
// The kind of menu node a definition's entries come from.
std::unique_ptr<HMenuController> CreateMenuController(HMeasControlBaseElement* study, int32_t key);
