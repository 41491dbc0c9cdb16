#include "zivudid/component/dicom/dicomapp/src/qr/HQRSenders.h"

#include <strings.h>

#include <utility>

#include "zivudid/component/dicom/dicomapp/src/HDicomText.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRArchives.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/patient/HPatientDataUtil.h"
#include "zivudid/framework/commontool/HTranslate.h"

using namespace DcmAppStruct;
using namespace DcmFrmDataStruct;

namespace {

struct TagPair {
  uint16_t group, element;
};

void PutEmpty(DcmItem& item, std::initializer_list<TagPair> tags) {
  for (const TagPair& t : tags) item.PutString(t.group, t.element, "");
}

// A sequence of one item whose attributes are asked for (zero length).
DcmSequenceOfItems* AskedSequence(TagPair tag, std::initializer_list<TagPair> attributes) {
  auto* sequence = new DcmSequenceOfItems(DcmTag(tag.group, tag.element, EVR_SQ), 0);
  auto* item = new DcmItem();
  PutEmpty(*item, attributes);
  sequence->Append(item);
  return sequence;
}

std::unique_ptr<DcmDataset> LevelIdentifier(const char* level) {
  auto ds = std::make_unique<DcmDataset>();
  ds->PutString(0x0008, 0x0052, level);
  return ds;
}

// Patient's Sex for the "Gender" key: "M", "F" or "O"; a neutered animal
// is asked by its letter and Patient's Sex Neutered "ALTERED" (the others
// leave that key open, as an archive need not hold it).
const char* SexKey(const std::string& value) { return SexToDicomLetter(SexCodeFromText(value.c_str())); }
const char* NeuteredKey(const std::string& value) {
  const int32_t code = SexCodeFromText(value.c_str());
  return code == QR_SEX_MALE_NEUTERED || code == QR_SEX_FEMALE_NEUTERED ? SexToDicomNeutered(code) : "";
}

}  // namespace

std::string StudyDateRange(const std::string& from, const std::string& to) {
  if (from.empty() && to.empty()) return {};
  std::string value = from;
  if (strcasecmp(from.c_str(), to.c_str()) != 0) value += "-" + to;
  return value;
}

std::unique_ptr<DcmDataset> BuildStudyIdentifier(const SearchKeyWords& keys) {
  std::unique_ptr<DcmDataset> ds = LevelIdentifier("STUDY");
  ds->PutString(0x0010, 0x0020, keys.patientId.c_str());
  ds->PutString(0x0010, 0x0010, keys.patientName.c_str());
  ds->PutString(0x0008, 0x0050, keys.accessionNumber.c_str());
  ds->PutString(0x0008, 0x0020, StudyDateRange(keys.dateFrom, keys.dateTo).c_str());
  ds->PutString(0x0008, 0x0030, "");
  const std::string& kind = keys.furtherKeyName;
  ds->PutString(0x0020, 0x0010, kind == Translate("Study ID") ? keys.furtherKeyValue.c_str() : "");
  ds->PutString(0x0010, 0x0030, kind == Translate("Birthday") ? keys.furtherKeyValue.c_str() : "");
  ds->PutString(0x0010, 0x0040, kind == Translate("Gender") ? SexKey(keys.furtherKeyValue) : "");
  ds->PutString(0x0010, 0x2203, kind == Translate("Gender") ? NeuteredKey(keys.furtherKeyValue) : "");
  ds->PutString(0x0020, 0x000D, "");
  ds->PutString(0x0008, 0x0061, "US");
  PutEmpty(*ds, {{0x0008, 0x0062}, {0x0008, 0x0090}, {0x0008, 0x1030}, {0x0008, 0x1060}, {0x0008, 0x1080},
                 {0x0010, 0x0021}, {0x0010, 0x0032}, {0x0010, 0x1000}, {0x0010, 0x1001}, {0x0010, 0x1010},
                 {0x0010, 0x1020}, {0x0010, 0x1030}, {0x0010, 0x2160}, {0x0010, 0x2180}, {0x0010, 0x21B0},
                 {0x0010, 0x4000}, {0x0020, 0x1070}, {0x0020, 0x1200}, {0x0020, 0x1202}, {0x0020, 0x1204},
                 {0x0020, 0x1206}, {0x0020, 0x1208}, {0x4008, 0x010C}});
  for (TagPair t : {TagPair{0x0008, 0x1032}, TagPair{0x0008, 0x1120}, TagPair{0x0008, 0x1110}})
    ds->Insert(new DcmSequenceOfItems(DcmTag(t.group, t.element, EVR_SQ), 0), true);
  HDicomText::KeysToPeer(*ds);
  return ds;
}

std::unique_ptr<DcmDataset> BuildSeriesIdentifier(const std::string& studyUid) {
  std::unique_ptr<DcmDataset> ds = LevelIdentifier("SERIES");
  ds->PutString(0x0020, 0x000D, studyUid.c_str());
  PutEmpty(*ds, {{0x0008, 0x0060}, {0x0020, 0x0011}, {0x0020, 0x000E}, {0x0020, 0x1209}, {0x0008, 0x0021},
                 {0x0008, 0x0031}});
  return ds;
}

std::unique_ptr<DcmDataset> BuildImageIdentifier(const SeriesRecord& series) {
  std::unique_ptr<DcmDataset> ds = LevelIdentifier("IMAGE");
  ds->PutString(0x0020, 0x000D, series.studyInstanceUid.c_str());
  ds->PutString(0x0020, 0x000E, series.seriesInstanceUid.c_str());
  PutEmpty(*ds, {{0x0020, 0x0013}, {0x0008, 0x0018}, {0x0008, 0x0016}, {0x0008, 0x001A}});
  const std::initializer_list<TagPair> code = {{0x0008, 0x0100}, {0x0008, 0x0102}, {0x0008, 0x0103}, {0x0008, 0x0104}};
  ds->Insert(AskedSequence({0x0040, 0xA043}, code), true);
  ds->Insert(AskedSequence({0x0040, 0xA504}, {{0x0040, 0xDB00}, {0x0008, 0x0105}}), true);
  DcmSequenceOfItems* alternate = AskedSequence({0x0008, 0x3001}, {{0x0020, 0x000E}, {0x0008, 0x1150}, {0x0008, 0x1155}});
  alternate->GetItem(0)->Insert(AskedSequence({0x0040, 0xA170}, code), true);
  ds->Insert(alternate, true);
  HDicomText::KeysToPeer(*ds);
  return ds;
}

std::unique_ptr<DcmDataset> BuildMoveIdentifier(const std::string& studyUid, const std::vector<std::string>& seriesUids,
                                                const char* moveDestination) {
  std::unique_ptr<DcmDataset> ds = LevelIdentifier("SERIES");
  ds->PutString(0x0000, 0x0600, moveDestination ? moveDestination : "");
  ds->PutString(0x0020, 0x000D, studyUid.c_str());
  std::string list;
  for (const std::string& uid : seriesUids) list += (list.empty() ? "" : "\\") + uid;
  ds->PutString(0x0020, 0x000E, list.c_str());
  return ds;
}

// ------------------------------------------------------------ study query

bool HQuerySenderImp::StartQuery(const SearchKeyWords& keys, const DcmLocalConfig& local, const DcmRemoteConfig& remote) {
  if (m_archives) m_archives->ClearAll();
  if (RunTransaction(local, remote, BuildStudyIdentifier(keys))) return true;
  if (m_notify) m_notify->OnQRNotify(QRNotify::kFailed, 0, 0);
  return false;
}

void HQuerySenderImp::CancelQuery() {
  StopTransaction();
  if (m_notify) m_notify->OnQRNotify(QRNotify::kCancelled, 0, 0);
}

void HQuerySenderImp::OnResults(const std::vector<const DcmDataset*>& answers) {
  if (m_archives) m_archives->SaveStudyResults(&answers);
}

void HQuerySenderImp::OnTransactionEnd(bool succeeded) {
  if (m_notify) m_notify->OnQRNotify(succeeded ? QRNotify::kEnded : QRNotify::kFailed, 0, 0);
}

// ------------------------------------------------------------ image query

bool HImgQuerySender::Start(const SeriesRecord& series, const DcmLocalConfig& local, const DcmRemoteConfig& remote) {
  m_series = series;
  return RunTransaction(local, remote, BuildImageIdentifier(series));
}

void HImgQuerySender::OnResults(const std::vector<const DcmDataset*>& answers) {
  if (m_archives) m_archives->SaveImageResults(&answers, m_series.seriesInstanceUid, m_series.studyInstanceUid);
}

void HImgQuerySender::OnTransactionEnd(bool succeeded) {
  if (m_done) m_done->OnQueryDone(succeeded);
}

// ----------------------------------------------------------- series query

HSeriesQuerySender::HSeriesQuerySender(HQRArchives* archives)
    : m_archives(archives), m_images(std::make_unique<HImgQuerySender>(archives, this)) {}

HSeriesQuerySender::~HSeriesQuerySender() { StopTransaction(); }

bool HSeriesQuerySender::StartSeriesQuery(const QueryResult& study, const DcmLocalConfig& local,
                                          const DcmRemoteConfig& remote) {
  m_local = local;
  m_remote = remote;
  m_study = study;
  m_succeeded = false;
  m_pending.clear();
  if (m_archives) m_archives->DeleteStudyContents(study);
  return RunTransaction(local, remote, BuildSeriesIdentifier(study.studyInstanceUid));
}

void HSeriesQuerySender::StopTransaction() {
  HQRTransaction::StopTransaction();
  m_images->StopTransaction();
}

bool HSeriesQuerySender::Poll() {
  const bool series = HQRTransaction::Poll();
  return m_images->Poll() || series;
}

void HSeriesQuerySender::OnResults(const std::vector<const DcmDataset*>& answers) {
  if (m_archives) m_archives->SaveSeriesResults(&answers, m_study.studyInstanceUid);
}

void HSeriesQuerySender::OnTransactionEnd(bool succeeded) {
  m_succeeded = succeeded;
  if (m_archives) m_archives->GetSeriesList(m_study.studyInstanceUid, m_pending);
  QueryNextSeries(succeeded);
}

void HSeriesQuerySender::QueryNextSeries(bool success) {
  if (success && !m_pending.empty()) {
    const SeriesRecord series = m_pending.back();
    m_pending.pop_back();
    m_images->StopTransaction();
    if (m_images->Start(series, m_local, m_remote)) return;
    success = false;
  }
  // A failed listing of the series or of any series' images ends the whole
  // listing; the series not listed yet are skipped.
  if (m_done) m_done->OnQueryDone(success && m_succeeded);
}
