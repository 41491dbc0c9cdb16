/*
 * Walks the direct children of the template's root and issues one delete per container row, keyed
 * by the row's measurement definition and the qualifier its properties give.
 */
#include "zivudid/application/report/HIMTClearPageDataProxy.h"

#include <memory>

#include "zivudid/application/report/HIMTItemDefs.h"
#include "zivudid/component/measure/HDBInterface.h"
#include "zivudid/component/measure/HIMTData.h"
#include "zivudid/component/measure/model/HMeasQualifier.h"
#include "zivudid/component/report/presets/HReportTemplate.h"

bool HIMTClearPageDataProxy::ClearPageData() {
  const HReportItemDataDef* root = m_template ? m_template->GetReportItemRoot() : nullptr;
  if (!m_target || !root) return false;
  for (int32_t i = 0; i < root->GetChildCount(); ++i) {
    const HReportItemDataDef* row = root->GetChild(i);
    if (!row || !row->IsContainer()) continue;
    const std::unique_ptr<HMeasQualifier> where = HIMTReportUtility::GetInstance().MakeQualifier(*row);
    // The qualifier belongs to this turn of the loop and is freed after the call, which only
    // borrows it.
    m_target->DeleteStudyValues(row->GetMeasDefId(), where.get());
  }
  return false;
}
