#pragma once
// The one object through which changes reach the imaging system. Changes
// are bracketed as batches, which nest: only the outermost close ends a
// change, however many steps it held. Reached through the process-wide instance,
// which is none until the imaging object tree builds the controller.
// Application thread only.
#include <cstdint>

#include "src/kernel/HObject.h"

class UltraImgSysChiefCtrl : public HObject {
 public:
  static constexpr int32_t kObjectId = 3562;

  explicit UltraImgSysChiefCtrl(HObject* parent, int32_t id = kObjectId);
  ~UltraImgSysChiefCtrl() override;
  const char* GetClassName() const override { return "UltraImgSysChiefCtrl"; }

  static UltraImgSysChiefCtrl* GetInstance();

  void BeginChange() { ++m_depth; }
  // An unpaired close is ignored: it must not end a batch someone else opened.
  void EndChange();
  bool IsChanging() const { return m_depth > 0; }
  int32_t GetDepth() const { return m_depth; }

 private:
  int32_t m_depth = 0;
};

// Opens a batch on the controller, when there is one, for the scope.
class HChiefChangeScope {
 public:
  HChiefChangeScope() : m_chief(UltraImgSysChiefCtrl::GetInstance()) {
    if (m_chief) m_chief->BeginChange();
  }
  ~HChiefChangeScope() {
    if (m_chief) m_chief->EndChange();
  }
  HChiefChangeScope(const HChiefChangeScope&) = delete;
  HChiefChangeScope& operator=(const HChiefChangeScope&) = delete;

 private:
  UltraImgSysChiefCtrl* m_chief;
};
