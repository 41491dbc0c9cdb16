#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmNetLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

namespace {
struct Attr {
  uint16_t group, element;
  int32_t vr;
};

const Attr kCodeItem[] = {
    {0x0008, 0x0100, EVR_SH}, {0x0008, 0x0102, EVR_SH}, {0x0008, 0x0103, EVR_SH}, {0x0008, 0x0104, EVR_LO}};

const Attr kReferencedStudyItem[] = {{0x0008, 0x1150, EVR_UI}, {0x0008, 0x1155, EVR_UI}};

// Scheduled Protocol Code Sequence (0040,0008) is handled on its own.
const Attr kStepItem[] = {
    {0x0008, 0x0060, EVR_CS}, {0x0032, 0x1070, EVR_LO}, {0x0040, 0x0001, EVR_AE}, {0x0040, 0x0002, EVR_DA},
    {0x0040, 0x0003, EVR_TM}, {0x0040, 0x0004, EVR_DA}, {0x0040, 0x0005, EVR_TM}, {0x0040, 0x0006, EVR_PN},
    {0x0040, 0x0007, EVR_LO}, {0x0040, 0x0009, EVR_SH}, {0x0040, 0x0010, EVR_SH}, {0x0040, 0x0011, EVR_SH},
    {0x0040, 0x0012, EVR_LO}, {0x0040, 0x0020, EVR_CS}, {0x0040, 0x0400, EVR_LT}};

// Specific Character Set first: asked for even when the keys need none, so
// that each answer names the set its texts are in.
const Attr kTopLevel[] = {
    {0x0008, 0x0005, EVR_CS}, {0x0008, 0x0050, EVR_SH}, {0x0008, 0x0090, EVR_PN}, {0x0008, 0x1080, EVR_LO}, {0x0010, 0x0010, EVR_PN},
    {0x0010, 0x0020, EVR_LO}, {0x0010, 0x0030, EVR_DA}, {0x0010, 0x0032, EVR_TM}, {0x0010, 0x0040, EVR_CS},
    {0x0010, 0x1000, EVR_LO}, {0x0010, 0x1020, EVR_DS}, {0x0010, 0x1030, EVR_DS}, {0x0010, 0x2000, EVR_LO},
    {0x0010, 0x2110, EVR_LO}, {0x0010, 0x2160, EVR_SH}, {0x0010, 0x21B0, EVR_LT}, {0x0010, 0x21C0, EVR_US},
    {0x0010, 0x21D0, EVR_DA}, {0x0010, 0x2201, EVR_LO}, {0x0010, 0x2203, EVR_CS}, {0x0010, 0x2292, EVR_LO},
    {0x0010, 0x2297, EVR_PN}, {0x0010, 0x2298, EVR_CS}, {0x0010, 0x4000, EVR_LT}, {0x0020, 0x000D, EVR_UI},
    {0x0032, 0x1032, EVR_PN}, {0x0032, 0x1033, EVR_LO}, {0x0032, 0x1060, EVR_LO}, {0x0038, 0x0010, EVR_LO},
    {0x0038, 0x0050, EVR_LO}, {0x0038, 0x0300, EVR_LO}, {0x0038, 0x0500, EVR_LO}, {0x0040, 0x1001, EVR_SH},
    {0x0040, 0x1003, EVR_SH}, {0x0040, 0x1004, EVR_LO}, {0x0040, 0x1010, EVR_PN}, {0x0040, 0x1400, EVR_LT},
    {0x0040, 0x2400, EVR_LT}, {0x0040, 0x3001, EVR_LO}};

// Copies the key's element as it is, so a key without value stays a key
// without value (universal matching) whatever its VR; an absent key
// becomes an empty return key.
void CopyOrEmpty(DcmItem& out, const DcmItem* keys, const Attr& a) {
  DcmElement* key = keys ? keys->FindElement(a.group, a.element) : nullptr;
  if (key && !key->IsLeaf()) key = nullptr;  // a sequence where a value belongs is not a key
  DcmElement* e = key ? key->Clone() : nullptr;
  if (!e) DcmItem::NewDicomElement(DcmTag(a.group, a.element, a.vr), e);
  if (e) out.Insert(e, true);
}

// The key sequence's only item, or null; more than one item is a caller's
// fault, and only the first is read.
DcmItem* KeyItem(const DcmItem* keys, uint16_t group, uint16_t element) {
  DcmSequenceOfItems* seq =
      keys ? dynamic_cast<DcmSequenceOfItems*>(keys->FindElement(group, element)) : nullptr;
  if (!seq) return nullptr;
  // The report names the condition on the key sequence's item list.
  if (!(1 == seq->Card() || 0 == seq->Card()))
    DcmAssertFailed("1 == pItemList->size() || 0 == pItemList->size()", __FILE__, __LINE__);
  return seq->Card() ? seq->GetItem(0) : nullptr;
}

// Puts the sequence into out; it gets one item, filled from the key item,
// only when the keys hold the same sequence with an item.
template <size_t N>
DcmItem* AddSequence(DcmItem& out, const DcmItem* keys, uint16_t group, uint16_t element, const Attr (&items)[N]) {
  DcmSequenceOfItems* seq = new DcmSequenceOfItems(DcmTag(group, element, EVR_SQ), 0);
  out.Insert(seq, true);
  DcmItem* keyItem = KeyItem(keys, group, element);
  if (!keyItem) return nullptr;
  DcmItem* item = new DcmItem();
  for (const Attr& a : items) CopyOrEmpty(*item, keyItem, a);
  seq->Append(item);
  return item;
}
}  // namespace

DcmDataset* DcmWorkListAttrProcessor::BuildIdentifier(const DcmWorklistAttribute& attribute) const {
  const DcmDataset* keys = attribute.GetDataset();
  DcmDataset* id = new DcmDataset();
  for (const Attr& a : kTopLevel) CopyOrEmpty(*id, keys, a);
  AddSequence(*id, keys, 0x0008, 0x1110, kReferencedStudyItem);
  id->Insert(new DcmSequenceOfItems(DcmTag(0x0008, 0x1120, EVR_SQ), 0), true);
  // An animal's species and breed as codes beside their descriptions.
  AddSequence(*id, keys, 0x0010, 0x2202, kCodeItem);
  AddSequence(*id, keys, 0x0010, 0x2293, kCodeItem);
  AddSequence(*id, keys, 0x0032, 0x1064, kCodeItem);
  if (DcmItem* step = AddSequence(*id, keys, 0x0040, 0x0100, kStepItem))
    AddSequence(*step, KeyItem(keys, 0x0040, 0x0100), 0x0040, 0x0008, kCodeItem);
  return id;
}

DcmWorkListSCU::~DcmWorkListSCU() { ReleaseResult(); }

void DcmWorkListSCU::ReleaseResult() {
  delete m_result;
  m_result = nullptr;
}

const DcmStatus& DcmWorkListSCU::ProcessWorkList(DcmDataset& identifier) {
  m_errorComment.clear();
  DcmNetLog::Trace("DcmWorkListSCU::ProcessWorkList, Started, Build command set\n");
  DcmPDataPDU* pdata = GetPDataPDU();
  if (!pdata) return DCM_ERR_PROTOCOL;
  CFindRQCmd cmd;
  uint16_t id = NextMessageID();
  const DcmStatus& b = DcmCmd::BuildCFindRQ(cmd, id, kSOPClass, 0);
  if (b.IsError()) return b;
  const DcmStatus& s = SendMessage(&cmd, &identifier, kSOPClass);
  if (s.IsError()) return s;

  const DcmStatus* result = &DCM_NORMAL;
  uint16_t status = 0xFF00;
  int32_t wait = static_cast<int32_t>(m_assoc.timeout > 0 ? m_assoc.timeout : 15);
  while (status == 0xFF00 || status == 0xFF01) {
    m_errorComment.clear();
    DcmNetLog::Trace("DcmWorkListSCU::ProcessWorkList, Process one rsp\n");
    DcmServiceProgressNotifyInterface* notify = m_notify;
    m_notify = nullptr;  // one plain wait: the notifier hears of matches only
    const DcmStatus& r = ReceiveMessage(wait, wait);
    m_notify = notify;
    if (r.IsError()) return r;
    DcmCmdSet* rsp = pdata->GetCommandSet();
    uint16_t field = 0, responded = 0;
    const DcmStatus& f = DcmCmd::GetCommandField(*rsp, field);
    if (f.IsError()) return f;
    if (field != DIMSE_C_FIND_RSP) return DCM_ERR_INVALID_VALUE;
    const DcmStatus& g = DcmCmd::GetResponseIDAndStatus(*rsp, responded, status);
    if (g.IsError()) return g;
    if (status != 0xFF00 && status != 0xFF01) {
      std::string comment;
      if (rsp->FindString(0x0000, 0x0902, comment)) {
        ReleaseResult();
        m_errorComment = comment;
        DcmFrameworkLog::Instance().WriteLine(DcmFrameworkLog::LEVEL_ERROR, "Error Comment : %s\n",
                                              DcmNetLog::Clean(comment).c_str());
        if (m_notify) m_notify->Notify(this);
      }
      result = &MapDimseStatus(status);
      break;
    }
    if (responded != id) return DCM_ERR_INVALID_VALUE;
    DcmDataset* match = DcmCmd::HasDataSet(*rsp) ? pdata->GetDataset() : nullptr;
    if (!match) return DCM_ERR_PROTOCOL;
    if (m_notify) {
      ReleaseResult();
      m_result = new DcmDataset(*match);
      const DcmStatus& n = m_notify->Notify(this);
      if (n.IsError()) return n;
    }
  }
  return *result;
}
