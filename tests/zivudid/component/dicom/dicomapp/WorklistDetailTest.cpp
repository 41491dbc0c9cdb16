// A worklist entry in full: what the server answered, kept by the worklist
// store, comes back as the detail list's rows, items of sequences under the
// sequence they belong to.
#include <gtest/gtest.h>

#include <map>

#include "../dcmnet/NetTestSupport.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HDicomDetailDialog.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListArchives.h"
#include "zivudid/component/dicom/dicomapp/src/worklist/HWorkListDataLayer.h"
#include "zivudid/component/patient/HPatientRecord.h"

namespace {

DcmSequenceOfItems* OneItem(uint16_t group, uint16_t element, DcmItem*& item) {
  auto* sequence = new DcmSequenceOfItems(DcmTag(group, element, EVR_SQ), 0);
  item = new DcmItem();
  sequence->Append(item);
  return sequence;
}

struct Put {
  uint16_t group, element;
  const char* text;
};

void PutAll(DcmItem& item, std::initializer_list<Put> values) {
  for (const Put& v : values) item.PutString(v.group, v.element, v.text);
}

std::unique_ptr<DcmDataset> Entry(bool full) {
  auto answer = std::make_unique<DcmDataset>();
  PutAll(*answer, {{0x0010, 0x0010, "DOE^JANE^Q"}, {0x0010, 0x0020, "VET-7"}, {0x0010, 0x0030, "20200229"},
                   {0x0010, 0x0040, "F"}, {0x0008, 0x0050, "ACC7"}, {0x0020, 0x000D, "1.2.3.7"},
                   {0x0032, 0x1060, "Abdomen"}});
  DcmItem* step = nullptr;
  DcmSequenceOfItems* steps = OneItem(0x0040, 0x0100, step);
  PutAll(*step, {{0x0008, 0x0060, "US"}, {0x0040, 0x0001, "HALSCU"}, {0x0040, 0x0002, "20240102"},
                 {0x0040, 0x0006, "WHO^DOC"}, {0x0040, 0x0009, "SPS7"}});
  if (full) {
    DcmItem* protocol = nullptr;
    DcmSequenceOfItems* protocols = OneItem(0x0040, 0x0008, protocol);
    PutAll(*protocol, {{0x0008, 0x0100, "P-1"}, {0x0008, 0x0104, "Liver"}});
    step->Insert(protocols, true);
  }
  answer->Insert(steps, true);
  if (full) {
    PutAll(*answer, {{0x0010, 0x1020, "0.5"}, {0x0010, 0x1030, "12.5"}, {0x0010, 0x21D0, "20231224"},
                     {0x0040, 0x1001, "RP7"}, {0x0032, 0x1032, "ASKER^A"}});
    DcmItem* ref = nullptr;
    DcmSequenceOfItems* refs = OneItem(0x0008, 0x1110, ref);
    PutAll(*ref, {{0x0008, 0x1150, "1.2.840.10008.3.1.2.3.1"}, {0x0008, 0x1155, "1.2.3.7.1"}});
    answer->Insert(refs, true);
  }
  return answer;
}

// The rows by their position: names repeat under the two reference
// sequences, so a name alone does not say which row it is.
TEST(WorklistDetail, TheStoredEntryFillsItsRowsAndWhatItLacksStaysEmpty) {
  dicomtest::InstallPlatform();
  TempRoot folder;
  HWorkListArchives store(folder.Path() + "/store");
  std::vector<std::unique_ptr<DcmDataset>> answers;
  answers.push_back(Entry(true));
  answers.push_back(Entry(false));
  ASSERT_TRUE(store.StoreWorklist(answers));
  std::vector<HWorkListRow> found;
  ASSERT_TRUE(store.QueryWorklist({}, found));
  ASSERT_EQ(found.size(), 2u);

  struct Case {
    size_t row;
    const char* name;
    const char* full;   // value for the entry with every attribute
    const char* sparse; // value for the entry without the optional ones
  };
  const Case cases[] = {
      {0, "Animal Name", "DOE JANE Q", "DOE JANE Q"},
      {1, "Animal ID", "VET-7", "VET-7"},
      {3, "Animal's Birth Date", "2020/02/29", "2020/02/29"},
      {4, "Animal's Sex", "Female_Vet", "Female_Vet"},
      {5, "Animal's Size", "50.00cm", ""},
      {6, "Animal's Weight", "12.50kg", ""},
      {14, "Last Menstrual Date", "2023/12/24", ""},
      {17, "Referenced Patient Sequence", "", ""},
      {18, ">Referenced SOP Class HID", "", ""},
      {24, ">Modality", "US", "US"},
      {25, ">Scheduled Station AE Title", "HALSCU", "HALSCU"},
      {26, ">Scheduled Procedure Step Start Date", "2024/01/02", "2024/01/02"},
      {28, ">Scheduled Performing Physician Name", "WHO^DOC", "WHO^DOC"},
      {31, ">>Code Value", "P-1", ""},
      {34, ">>Code Meaning", "Liver", ""},
      {35, ">Scheduled Procedure Step ID", "SPS7", "SPS7"},
      {41, ">Referenced SOP Class HID", "1.2.840.10008.3.1.2.3.1", ""},
      {42, ">Referenced SOP Instance HID", "1.2.3.7.1", ""},
      {43, "Study Instance HID", "1.2.3.7", "1.2.3.7"},
      {44, "Requested Procedure Description", "Abdomen", "Abdomen"},
      {46, ">Code Value", "", ""},
      {49, "Requested Procedure ID", "RP7", ""},
      {54, "Accession Number", "ACC7", "ACC7"},
      {56, "Requesting Physician", "ASKER^A", ""},
      {58, "Imaging Service Request Comments", "", ""},
  };
  for (size_t e = 0; e < found.size(); ++e) {
    HWorkListRow row;
    HSimplePersistTree attributes(&MultiWorklist);
    ASSERT_TRUE(store.LoadWorklistEntry(found[e].TAG_PatientIndex, row, attributes));
    const auto rows = WorklistDetailRows(row, attributes);
    ASSERT_EQ(rows.size(), size_t(HDicomDetailDialog::kRowCount));
    const bool full = attributes.FindNode(0x00101030, nullptr) != nullptr;
    SCOPED_TRACE(full ? "full" : "sparse");
    for (const Case& c : cases) {
      EXPECT_EQ(rows[c.row].first, c.name);
      EXPECT_EQ(rows[c.row].second, full ? c.full : c.sparse) << c.name;
    }
  }
  HWorkListRow row;
  HSimplePersistTree attributes(&MultiWorklist);
  EXPECT_FALSE(store.LoadWorklistEntry(found[0].TAG_PatientIndex + found[1].TAG_PatientIndex + 1, row, attributes));
}

}  // namespace
