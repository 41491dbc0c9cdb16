#pragma once
// Controllers that measure nothing on the image: a promptly controller
// computes one calculation item at once from values that exist already
// (the exam's, a step controller's, an incoming result's), keeps it as its
// record, shows it and writes it; a result-window controller is one kept
// inside a composite measurement, whose item goes blank when it goes.
#include <cstdint>
#include <string>

#include "zivudid/component/measure/runtime/HMeasController.h"

struct PromptlyCreateInfo {
  int32_t key = -1;
  int32_t itemId = -1;
  // The value index the formula's variables are read at; -2 for result
  // windows.
  int32_t bindingIndex = -2;
  int32_t measurementId = -1;
  int32_t dataIndex = MEAS_RESULT_NONE;
  HDataStrategy* primary = nullptr;
  HDataStrategy* secondary = nullptr;
  const HDataStrategy* destination = nullptr;
  // Empty: the qualifier chosen now.
  std::string qualifier;
  int32_t compute = 0;
};

class HPromptlyController : public HBaseMeasController {
 public:
  HPromptlyController(HMeasControlBaseElement* parent, const PromptlyCreateInfo& info);
  bool Start() override { return false; }
  // With the compute flag, the item from its formula's inputs.
  void EvaluateCalcItems() override;
  // Whether the parent counts the item as its operation's (26642).
  bool BelongsToOperation(int32_t itemId) const override;
  // Computes, shows and writes (mode 1 without the compute flag, else 0).
  virtual bool Run();
  int32_t GetItemId() const { return m_itemId; }

 private:
  int32_t m_itemId;
  int32_t m_compute;
  int32_t m_bindingIndex;
  int32_t m_dataIndex;
  std::string m_qualifier;
};

class HResultWindowController : public HPromptlyController {
 public:
  using HPromptlyController::HPromptlyController;
  // The item's rows show no value any more.
  ~HResultWindowController() override;
};
