/*
 * Stores the user's report studies as an item tree and serves it to the report pages by mail, as
 * copies in both directions. Saving flattens the tree into one table, and loading rebuilds it row
 * by row, using each row's parent id to find its place.
 */
#include "zivudid/component/report/presets/HReportCustomStudyPresetServer.h"

#include "src/kernel/HMail.h"
#include "zivudid/component/measure/model/HMeasPresetMails.h"
#include "zivudid/component/report/presets/HReportTemplateTables.h"

HReportCustomStudyPresetServer::HReportCustomStudyPresetServer(HObject* parent, int32_t objectId, int32_t serverId)
    : HMetaDataPresetServer(parent, objectId, serverId) {
  SetKeyName("Report Custom Study PresetData");
  SetVersion(2);
}

void HReportCustomStudyPresetServer::OnMail(HMessage& r) {
  switch (r.mailId) {
    case MEAS_MAIL_DEFS_REREAD:
    case MEAS_MAIL_RELOAD:
      // Replaces the manager object itself, so a reference taken from GetStudies before this mail
      // is no longer valid.
      SetDefaults();
      return;
    case RPT_STUDY_MAIL_GET:
      // The sender's tree becomes a copy of the stored one, ids kept.
      if (auto* out = reinterpret_cast<HReportItemManager*>(r.data)) out->CopyFrom(m_studies.get());
      return;
    case RPT_STUDY_MAIL_SET:
      if (const auto* in = reinterpret_cast<const HReportItemManager*>(r.data)) m_studies->CopyFrom(in);
      return;
    default:
      HMetaDataPresetServer::OnMail(r);
      return;
  }
}

bool HReportCustomStudyPresetServer::WriteRecords(HIOBuffer& s) {
  MetaTableList set;
  auto table = CreateCustomStudyTable();
  WriteItemRows(*table, m_studies->GetRoot());
  set.Add(std::move(table));
  // The tables go first in the stream, and the base class adds its part only once they were
  // written.
  if (!WriteTableBlocks(s, set)) return false;
  return HDataServerBase::WriteRecords(s);
}

bool HReportCustomStudyPresetServer::ReadRecords(HIOBuffer& s) {
  if (!IsReadEnabled()) return HDataServerBase::ReadRecords(s);
  MetaTableList loaded;
  const bool ok = ReadTableBlocks(s, loaded);
  // What was read so far is taken, rows the definitions do not know left out.
  const MetaTable* first = loaded.At(0);
  // Without a table the held tree stays as it was.
  if (!first) return ok;
  // The manager's answer for the last row placed. Children often follow their parent, so this
  // saves a search: with the cursor on item 10, a row with parent 10 is attached directly, while
  // one with parent 7 goes through AddItem.
  HReportItemDataDef* cursor = nullptr;
  for (const auto& row : first->Rows()) {
    int32_t parentId = 0;
    HReportItemDataDef* item = ReadItemRow(*row, parentId);
    // A skipped row leaves the cursor where it was.
    if (!item) continue;
    if (cursor && cursor->GetId() == parentId) {
      cursor = m_studies->AttachChild(cursor, item);
    } else {
      HReportItemDataDef* at = m_studies->AddItem(item, parentId);
      // An item the manager did not take still belongs to this method. The cursor is then null, so
      // the next row goes through AddItem.
      if (!at) delete item;
      cursor = at;
    }
  }
  return ok;
}
