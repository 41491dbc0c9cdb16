#include "zivudid/component/measure/presets/HMeasPresetStores.h"

#include <algorithm>

#include "zivudid/component/measure/model/HMeasDefManagerEx.h"
#include "zivudid/component/measure/presets/HMeasPoolPresetServers.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/framework/commontool/HUnits.h"

namespace {
// The reset mails go to the children in order (the map before the data).
void ForwardToChildren(HMessage& record, std::initializer_list<HObject*> children) {
  for (HObject* child : children) {
    HMessage copy = record;
    child->OnMail(copy);
  }
}
}  // namespace

HMeasCustomPresetSvr::HMeasCustomPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasCustomPreset", "Measurement\\", "MeasCustomPreset.PSD", 2) {
  SetListed(true);
  // The stored user definitions come on top of the built-in catalogue, which
  // the custom data store puts into the pool when it is made.
  m_uids = new HMeasGUIDPresetServer(this, 2152, 2055);
  m_data = new HMeasCustomDataPresetServer(this, 2154, 2133);
  Load();
}

void HMeasCustomPresetSvr::OnMail(HMessage& record) {
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  ForwardToChildren(record, {m_uids, m_data});
  record.result = Reload() ? 1 : 0;
}

void HMeasCustomPresetSvr::ReloadPreset() {
  HMessage reset{};
  reset.mailId = MEAS_MAIL_RELOAD;
  OnMail(reset);
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_CUSTOM, 0, 0);
}

HMeasPresetCommonSvr::HMeasPresetCommonSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasPreset.PSD") {
  m_pool = new HMeasExamFreePresetSvr(this, 2136, 2054);
  Load();
}

void HMeasPresetCommonSvr::OnMail(HMessage& record) {
  if (!IsMeasResetMail(record.mailId)) return HPlainDataServer::OnMail(record);
  ForwardToChildren(record, {m_pool});
  record.result = Reload() ? 1 : 0;
}

void HMeasPresetCommonSvr::ReloadPreset() {
  Reload();
  SendMail(MEAS_MANAGER_ID, MEAS_MAIL_RELOAD_COMMON, 0, 0);
}

namespace {
constexpr uint32_t kTemplateIdTag = 0x804000;
constexpr uint32_t kMaxTemplateId = 256;
}  // namespace

HMeasReportPresetSvr::HMeasReportPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HPlainDataServer(parent, objectId, serverId, "MeasReportPreset", "Measurement\\", "MeasReportPreset.PSD") {
  m_templates = new HReportTemplatePresetServer(this);
  Load();
}

void HMeasReportPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    // A file that cannot be read leaves the templates held as they were.
    case MEAS_MAIL_RELOAD: record.result = Reload() ? 1 : 0; break;
    default: HPlainDataServer::OnMail(record); break;
  }
}

HRptTemplateExamMapSvr::HRptTemplateExamMapSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("RptTemplateExamMap");
}

void HRptTemplateExamMapSvr::OnMail(HMessage& record) {
  auto* text = reinterpret_cast<std::string*>(record.data);
  if (record.mailId == MEAS_MAIL_GET_REPORT_TEMPLATE && text) *text = m_templateId;
  else if (record.mailId == MEAS_MAIL_SET_REPORT_TEMPLATE && text) m_templateId = text->substr(0, kMaxTemplateId - 1);
  else HDataServerBase::OnMail(record);
}

bool HRptTemplateExamMapSvr::ReadRecord(HIOBuffer& s, uint32_t tag, uint32_t length) {
  if (tag != kTemplateIdTag || length > kMaxTemplateId) return HDataServerBase::ReadRecord(s, tag, length);
  std::string text(length, '\0');
  if (!ReadPresetBytes(s, length, text.data())) return false;
  m_templateId.assign(text.c_str());
  return true;
}

bool HRptTemplateExamMapSvr::WriteOwnRecords(HIOBuffer& s) {
  return WritePresetRecord(s, kTemplateIdTag, static_cast<uint32_t>(m_templateId.size() + 1), m_templateId.c_str());
}

HMeasPresetSvr::HMeasPresetSvr(HObject* parent, int32_t objectId, int32_t serverId)
    : HDataServerBase(parent, objectId, serverId) {
  SetKeyName("MeasPreset");
  SetFolderName("Measurement\\");
  SetFileName("MeasPreset.PSD");
  m_map = new HRptTemplateExamMapSvr(this, 0, 2130);
  Load();
}

void HMeasPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_MAIL_SAVE: record.result = Save() ? 1 : 0; break;
    case MEAS_MAIL_RELOAD: record.result = Reload() ? 1 : 0; break;
    case MEAS_MAIL_GET_REPORT_TEMPLATE:
    case MEAS_MAIL_SET_REPORT_TEMPLATE: m_map->OnMail(record); break;
    default: HDataServerBase::OnMail(record); break;
  }
}

HMeasCommonExportModeDataSvr::HMeasCommonExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId,
                                                           int32_t examModeId)
    : HPlainDataServer(parent, objectId, serverId, "MeasPreset", "Measurement\\", "MeasExportModePreset.PSD") {
  m_free = new HMeasExamFreeExportModeDataSvr(this, 2136, 2054, examModeId);
  m_loaded = LoadDataFile();
}

HMeasExportModeDataSvr::HMeasExportModeDataSvr(HObject* parent, int32_t objectId, int32_t serverId, const HMeasIdMap* ids)
    : HPlainDataServer(parent, objectId, serverId, "MeasExportModeData", "Measurement\\", "MeasExportModePreset.PSD") {
  if (ids) LoadDataFile();
}

// ------------------------------------------------------ measurement options

void HMeasOptionRecord::Validate() {
  const HMeasOptionRecord defaults;
  struct Range {
    int32_t code, low, high;
  };
  // Flags are 0 or 1; the unit codes must stay in their families.
  static const Range kRanges[] = {{0, 0, 1}, {1, 0, 8}, {2, 0, 1}, {3, 0, 1},  {4, 0, 1},  {5, 0, 1},
                                  {6, 0, 1}, {7, 0, 1}, {8, 0, 1}, {9, 0, 3}, {17, 1, 3}, {18, 1, 3},
                                  {20, 0, 2}, {31, 0, 1}};
  for (const Range& r : kRanges) {
    int32_t& v = values[r.code];
    if (v < r.low || v > r.high) v = defaults.values[r.code];
  }
  static const int32_t kFamilies[] = {3000, 2000, 6000, 10000, 5000, 17000, 15000};
  for (int32_t i = 0; i < 7; ++i) {
    int32_t& unit = values[10 + i];
    if (!IsUnitOfBase(unit, kFamilies[i]) || !FindUnit(unit)) unit = defaults.values[10 + i];
  }
}

void HMeasOptionPresetSvr::OnMail(HMessage& record) {
  switch (record.mailId) {
    case MEAS_PRESET_MAIL_GET_DATA:
      record.result = record.data >= 0 && record.data < kMeasOptionCodes ? m_options.values[record.data] : 0;
      break;
    case MEAS_OPTION_MAIL_FLAG31: record.result = m_options.values[31]; break;
    case MEAS_OPTION_MAIL_COPY:
      if (auto* out = reinterpret_cast<HMeasOptionRecord*>(record.data)) *out = m_options;
      break;
    case MEAS_PRESET_MAIL_PUT_DATA:
      if (auto* in = reinterpret_cast<const HMeasOptionRecord*>(record.data)) {
        m_options = *in;
        m_options.Validate();
        PublishMail(MEAS_OPTION_MAIL_CHANGED, 0, 0);
      }
      break;
    default: HPlainDataServer::OnMail(record); break;
  }
}

