/*
 * Keeps the user's report studies as one item tree, and moves it between memory, the preset pages
 * and the preset file. Pages exchange whole copies by mail, and the server passes those mails to
 * the data object that owns the tree. For the file, the tree is turned into a set with a single
 * table and is filled again from the first table of a set that was read.
 */
#include "zivudid/component/report/presets/HReportCustomStudies.h"

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/report/presets/HReportTemplateTables.h"

HReportCustomStudyDataCompatibleInterface::HReportCustomStudyDataCompatibleInterface()
    : m_items(std::make_unique<HCompatibleItemManager>()) {}

// The mail carries a bare pointer that is cast without a check, so the sender must pass an
// HReportItemManager. A null pointer leaves the held tree as it is.
void HReportCustomStudyDataCompatibleInterface::SetPresetData(HMessage& mail) {
  if (const auto* sender = reinterpret_cast<const HReportItemManager*>(mail.data)) m_items->CopyFrom(sender);
}

void HReportCustomStudyDataCompatibleInterface::GetPresetData(HMessage& mail) {
  if (auto* sender = reinterpret_cast<HReportItemManager*>(mail.data)) sender->CopyFrom(m_items.get());
}

std::unique_ptr<MetaTableSet> HReportCustomStudyDataCompatibleInterface::BuildTableSet() {
  auto set = std::make_unique<MetaTableSet>();
  auto table = CreateCustomStudyTable();
  WriteItemTree(*table, *m_items);
  set->Add(std::move(table));
  return set;
}

// Rows join what the tree already holds, so a caller that wants the file's studies alone has to
// call Reset first. A set without a table changes nothing.
void HReportCustomStudyDataCompatibleInterface::LoadTableSet(const MetaTableSet& set) {
  if (const MetaTable* first = set.At(0)) LoadItemRows(*first, *m_items);
}

void HReportCustomStudyDataCompatibleInterface::Reset() { m_items = std::make_unique<HCompatibleItemManager>(); }

HReportCustomStudyPresetServer::HReportCustomStudyPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Report Custom Study PresetData");
  SetVersion(2);
}

// The mails named here end in this method. The framework's handler sees the others only.
void HReportCustomStudyPresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MEAS_MAIL_DEFS_REREAD:
    case MEAS_MAIL_RELOAD:
      // A reread of the measurement definitions drops the held tree, leaving its root alone.
      m_data.Reset();
      return;
    case RPT_CUSTOM_STUDY_MAIL_GET:
      m_data.GetPresetData(r);
      return;
    case RPT_CUSTOM_STUDY_MAIL_SET:
      m_data.SetPresetData(r);
      return;
    default:
      HMetaDataPresetServer::OnMail(r);
      return;
  }
}

bool HReportCustomStudyPresetServer::ReadRecords(HIOBuffer& s) {
  if (!IsReadEnabled()) return HDataServerBase::ReadRecords(s);
  // What was read up to a broken record still reaches the tree.
  MetaTableSet loaded;
  const bool whole = ReadTableBlocks(s, loaded);
  m_data.LoadTableSet(loaded);
  // The finish hook runs for a complete read only, while the caller learns of a broken one from
  // the result.
  if (whole) m_data.OnLoadFinished();
  return whole;
}

