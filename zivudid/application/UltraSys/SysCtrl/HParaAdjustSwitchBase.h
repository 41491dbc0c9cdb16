#pragma once
// Keeps the imaging function items (soft keys, menu rows) usable or greyed
// as the image calls for. The base holds the three tables the concrete
// switch fills once at its construction and the operations over them; every
// mail is synchronous and goes out in table order, so a later mail for an
// item wins and the UI centre has applied them all when a call returns.
#include <cstdint>
#include <vector>

class HParaAdjustSwitchBase {
 public:
  // An item and the image patterns (bits the concrete switch defines) it is
  // usable in.
  struct UImgFuncPattern {
    int32_t functionId;
    int32_t patternMask;
  };
  // An item to decide again when a parameter object ends a change.
  struct UImgParaFuncMap {
    int32_t objectId;
    int32_t functionId;
  };

  virtual ~HParaAdjustSwitchBase() = default;
  virtual void Refresh() {}
  // The volume-rendering display was entered or left.
  virtual void SetVolumeMode(bool /*on*/) {}
  virtual void OnParaObjectChanged(int32_t objectId);
  // The same call under the name the imaging root's side uses.
  void OnParamChanged(int32_t objectId) { OnParaObjectChanged(objectId); }
  // One item's own decision in that scan mode.
  virtual void UpdateFunction(int32_t /*functionId*/, int32_t /*scanMode*/) {}

  void DisableAllFuncs();
  void EnableAllFuncs();
  void DisableImgFuncs(int32_t mask) { SwitchImgFuncs(mask, true); }
  void EnableImgFuncs(int32_t mask) { SwitchImgFuncs(mask, false); }
  void RefreshCurrentImg();

  int32_t GetScanMode();
  int32_t GetBColorMode();
  int32_t GetMColorMode();
  bool IsFrozen();

 protected:
  // Mail 16419 to the UI centre: the item greyed (true) or usable.
  static void SwitchItem(int32_t functionId, bool grey);
  // A synchronous question from a sender of no object of its own.
  static intptr_t Ask(int32_t receiver, int32_t mailId, uint16_t param, intptr_t data = 0);

  std::vector<UImgFuncPattern> m_funcPatterns;
  std::vector<int32_t> m_specialFuncs;
  std::vector<UImgParaFuncMap> m_paraFuncMap;

 private:
  void SwitchImgFuncs(int32_t mask, bool grey);
};
