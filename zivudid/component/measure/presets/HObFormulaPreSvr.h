#pragma once
// Which published formula the system uses for each obstetric item: the
// gestational-age formula of each OB item, the fetal-growth formula and its
// switch, the fetal-weight formulas, the units and the growth-curve charts
// last chosen for the reports, kept in "ObFormula.PSD" and answered by mail.
#include <cstdint>

#include "zivudid/component/measure/model/HObFormulaMails.h"
#include "zivudid/component/presetframework/HMetaDataPresetServer.h"

struct ObFormulaSlot {
  int32_t item = 0;
  int16_t formula = kNoObFormula;
  uint8_t enabled = 1;
};

class HObFormulaPreSvr : public HMetaDataPresetServer {
 public:
  HObFormulaPreSvr(HObject* parent, int32_t objectId, int32_t serverId);

  void OnMail(HMessage& record) override;
  void SetDefaults() override;
  std::unique_ptr<MetaTableSet> GetCurrentTableSet() override;
  void ApplyRow(const MetaTable& table, const MetaRow& row, int32_t index) override;
  void PrepareTable(MetaTable& table) override;

  // From the study presets: nothing past slot 99; a fetal-weight item sets
  // the formula of its first entry, any other item slot `index` of both the
  // age and the growth formulas.
  void SetDefaultFormula(int32_t index, int32_t item, int16_t formula);

  int32_t GetGaUnit() const { return m_gaUnit; }
  int32_t GetGaCycle() const { return m_gaCycle; }
  int32_t GetFwUnit() const { return m_fwUnit; }
  const ObFormulaSlot* GaFormulas() const { return m_ga; }
  const ObFormulaSlot* FgFormulas() const { return m_fg; }
  const ObFormulaSlot* FwFormulas() const { return m_fw; }
  const ObGrowthCurveChoice& GrowthCurveChoice() const { return m_growth; }
  int32_t GaCount() const { return m_gaCount; }
  int32_t FgCount() const { return m_fgCount; }
  int32_t FwCount() const { return m_fwCount; }

 private:
  int16_t GetValidFormula(int32_t item, int16_t formula, int32_t firstMail, int32_t secondMail);
  void Validate();
  bool IsFetalWeightItem(int32_t item) const;

  int32_t m_gaUnit = -1;
  int32_t m_gaCycle = 280;
  int32_t m_fwUnit = 0;
  ObFormulaSlot m_ga[kObFormulaSlots];
  int32_t m_gaCount = 0;
  ObFormulaSlot m_fg[kObFormulaSlots];
  int32_t m_fgCount = 0;
  ObFormulaSlot m_fw[kObFormulaSlots];
  int32_t m_fwCount = 0;
  // The growth-curve dialog's last choice; no rows until one is made.
  ObGrowthCurveChoice m_growth;
};
