#pragma once
// DCMTK's dcmqrscp as the remote archive of the query/retrieve tests, with
// instances made by dump2dcm and stored into it by storescu. Its "ARCHIVE"
// title answers C-FIND and C-MOVE; a move goes to the destinations named.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../dcmnet/NetTestSupport.h"
#include "support/RunProgram.h"
#include "zivudid/application/preset/HDicomPresets.h"
#include "zivudid/component/dicom/dicomapp/src/qr/HQRRecords.h"

namespace qrtest {

// The local node as the DICOM manager's cases set it: title HALCYRA on a
// free port, stored in the settings cache the manager reads.
inline DcmFrmDataStruct::DcmLocalConfig ListenAsHalcyra() {
  DcmFrmDataStruct::DcmLocalConfig local = HDicomPresetCache::GetInstance().GetLocalConfig();
  std::snprintf(local.associate.aeTitle, 17, "%s", "HALCYRA");
  local.associate.port = nettest::FreePort();
  HDicomPresetCache::GetInstance().ChangeLocalConfig(local);
  return local;
}

struct Instance {
  Instance(std::string id, std::string name, std::string study, std::string series, std::string sop,
           std::string modality_, std::string date = "20240105", std::string sex_ = "F")
      : patientId(std::move(id)), patientName(std::move(name)), studyUid(std::move(study)),
        seriesUid(std::move(series)), sopUid(std::move(sop)), modality(std::move(modality_)),
        studyDate(std::move(date)), sex(std::move(sex_)) {}
  std::string patientId, patientName, studyUid, seriesUid, sopUid, modality, studyDate, sex;
  std::string instanceNumber = "1";
  std::string weight;   // (0010,1030) when not empty
  std::string charset;  // (0008,0005) when not empty; the name's bytes are in it
};

// The dialog's seven search keys in their order.
inline DcmAppStruct::SearchKeyWords K(const char* id = "", const char* name = "", const char* accession = "",
                                      const char* from = "", const char* to = "", const char* kind = "",
                                      const std::string& value = "") {
  DcmAppStruct::SearchKeyWords k;
  k.patientId = id;
  k.patientName = name;
  k.accessionNumber = accession;
  k.dateFrom = from;
  k.dateTo = to;
  k.furtherKeyName = kind;
  k.furtherKeyValue = value;
  return k;
}

// The archive's studies as tests/tools/qr_archive.py writes them (pydicom),
// written once for the test program and removed at its end. folder is empty
// when they could not be written; said is what the writer said then.
struct ArchiveStudies {
  ArchiveStudies() {
    std::string made = (std::filesystem::temp_directory_path() / "halcyra-qr-XXXXXX").string();
    if (!mkdtemp(made.data())) return;
    root = made;
    const ProgramResult written = RunProgram(
        {Python3(), std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/qr_archive.py", "write", root + "/studies"});
    if (written.status == 0) folder = root + "/studies";
    said = written.out;
  }
  ~ArchiveStudies() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }
  std::string root, folder, said;
};

inline const ArchiveStudies& Studies() {
  static const ArchiveStudies studies;
  return studies;
}
inline bool PydicomMissing() { return RunProgram({Python3(), "-c", "import pydicom"}).status != 0; }

class ArchivePeer {
 public:
  // destinations: "TITLE port" pairs the archive may move to (on loopback).
  // orthanc: the archive is Orthanc rather than DCMTK's dcmqrscp, its
  // answers in orthancEncoding when given (Orthanc's own default: Latin1).
  ArchivePeer(const std::string& folder, const std::vector<std::pair<std::string, uint16_t>>& destinations,
              bool orthanc = false, const char* orthancEncoding = nullptr)
      : m_folder(folder) {
    mkdir(m_folder.c_str(), 0755);
    mkdir((m_folder + "/db").c_str(), 0755);
    m_port = nettest::FreePort();
    if (orthanc) {
      std::ofstream json(m_folder + "/orthanc.json");
      json << "{ \"Name\" : \"archive\", \"StorageDirectory\" : \"" << m_folder << "/db\", \"IndexDirectory\" : \""
           << m_folder << "/db\", "
           << (orthancEncoding ? std::string("\"DefaultEncoding\" : \"") + orthancEncoding + "\", " : std::string())
           << "\"HttpServerEnabled\" : false, \"HttpPort\" : " << nettest::FreePort()
           << ", \"RemoteAccessAllowed\" : false, \"DicomServerEnabled\" : true, \"DicomAet\" : \"ARCHIVE\","
           << " \"DicomPort\" : " << m_port << ", \"DicomAlwaysAllowFind\" : true, \"DicomAlwaysAllowMove\" : true,"
           << " \"DicomModalities\" : {";
      for (size_t n = 0; n < destinations.size(); ++n)
        json << (n ? ", " : " ") << "\"dest" << n << "\" : [ \"" << destinations[n].first << "\", \"127.0.0.1\", "
             << destinations[n].second << " ]";
      json << " } }\n";
      json.close();
      m_peer = std::make_unique<nettest::Peer>(std::vector<std::string>{"Orthanc", m_folder + "/orthanc.json"}, m_port,
                                               6000);
      return;
    }
    std::ofstream cfg(m_folder + "/qr.cfg");
    cfg << "NetworkTCPPort = " << m_port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\nHostTable BEGIN\n";
    int n = 0;
    for (const auto& [title, port] : destinations)
      cfg << "dest" << n++ << " = (" << title << ", 127.0.0.1, " << port << ")\n";
    cfg << "HostTable END\nVendorTable BEGIN\nVendorTable END\n"
        << "AETable BEGIN\nARCHIVE " << m_folder << "/db RW (200, 100mb) ANY\nAETable END\n";
    cfg.close();
    m_peer = std::make_unique<nettest::Peer>(
        std::vector<std::string>{"dcmqrscp", "-c", m_folder + "/qr.cfg", std::to_string(m_port)}, m_port);
  }
  bool Ready() const { return m_peer && m_peer->Ready(); }
  uint16_t Port() const { return m_port; }

  // Makes the instance (a 4 x 4 picture of value pattern seed) and stores it.
  ::testing::AssertionResult Store(const Instance& i, int seed = 1) {
    const std::string name = m_folder + "/i" + std::to_string(m_count++);
    const bool us = i.modality == "US";
    std::ofstream dump(name + ".dump");
    if (!i.charset.empty()) dump << "(0008,0005) CS [" << i.charset << "]\n";
    dump << "(0008,0016) UI =" << (us ? "UltrasoundImageStorage" : "SecondaryCaptureImageStorage") << "\n"
         << "(0008,0018) UI [" << i.sopUid << "]\n(0008,0020) DA [" << i.studyDate << "]\n"
         << "(0008,0030) TM [101010]\n(0008,0050) SH [ACC-" << i.patientId << "]\n"
         << "(0008,0060) CS [" << i.modality << "]\n(0008,0021) DA [" << i.studyDate << "]\n"
         << "(0010,0010) PN [" << i.patientName << "]\n(0010,0020) LO [" << i.patientId << "]\n"
         << "(0010,0040) CS [" << i.sex << "]\n";
    if (!i.weight.empty()) dump << "(0010,1030) DS [" << i.weight << "]\n";
    dump << "(0020,000d) UI [" << i.studyUid << "]\n(0020,000e) UI [" << i.seriesUid << "]\n"
         << "(0020,0010) SH [S1]\n(0020,0011) IS [1]\n(0020,0013) IS [" << i.instanceNumber << "]\n"
         << "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 4\n(0028,0011) US 4\n"
         << "(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB ";
    for (int p = 0; p < 16; ++p) dump << (p ? "\\" : "") << ((p * seed) & 0xFF);
    dump << "\n";
    dump.close();
    std::string out;
    if (dicomtest::RunTool({"dump2dcm", name + ".dump", name + ".dcm"}, &out) != 0)
      return ::testing::AssertionFailure() << "dump2dcm: " << out;
    if (dicomtest::RunTool({"storescu", "-aec", "ARCHIVE", "127.0.0.1", std::to_string(m_port), name + ".dcm"},
                           &out) != 0)
      return ::testing::AssertionFailure() << "storescu: " << out;
    return ::testing::AssertionSuccess();
  }
  // Stores every file of the folder in one association.
  ::testing::AssertionResult StoreFolder(const std::string& folder) {
    std::string out;
    if (dicomtest::RunTool({"storescu", "-aec", "ARCHIVE", "+sd", "127.0.0.1", std::to_string(m_port), folder},
                           &out) != 0)
      return ::testing::AssertionFailure() << "storescu: " << out;
    return ::testing::AssertionSuccess();
  }

 private:
  std::string m_folder;
  uint16_t m_port = 0;
  int m_count = 0;
  std::unique_ptr<nettest::Peer> m_peer;
};

}  // namespace qrtest
