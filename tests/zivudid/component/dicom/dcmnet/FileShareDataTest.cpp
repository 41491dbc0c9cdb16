// The images of a transaction made from DICOM files that pydicom wrote:
// listed files and folders, the raw and derived temporary pixel files, and
// what two DCMTK storescp servers receive through the job framework, checked
// with pydicom, numpy, DCMTK's decoders and dciodvfy.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

#include "NetTestSupport.h"
#include "support/RunProgram.h"
#include "support/TempRoot.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileParse.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFileShareData.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrameworkLog.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmShareDataBuilder.h"

namespace {

using DcmFrmDataStruct::DcmID;
using DcmFrmDataStruct::DcmJobInfo;
using nettest::FreePort;
using nettest::ListFiles;
using nettest::Peer;

const std::string kFixtures = std::string(HALCYRA_SOURCE_DIR) + "/tests/tools/dicom_fixtures.py";

bool HavePydicom() {
  return dicomtest::RunTool({Python3(), "-c", "import pydicom, numpy"}) == 0;
}

// Makes a host folder and its parents.
void MakeFolders(const std::string& path) {
  for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The native fixtures end with their pixel data, so their last bytes are
// the frames.
std::vector<uint8_t> Tail(const std::string& path, size_t count) {
  std::vector<uint8_t> all = dicomtest::Slurp(path);
  if (all.size() < count) return {};
  return std::vector<uint8_t>(all.end() - static_cast<long>(count), all.end());
}

// Runs the independent comparison; its complaints come back as text.
std::string Compare(const std::string& fixture, const std::string& received, const std::vector<std::string>& how = {}) {
  std::vector<std::string> args = {Python3(), kFixtures, "compare", fixture, received};
  args.insert(args.end(), how.begin(), how.end());
  std::string out;
  const int rc = dicomtest::RunTool(args, &out);
  return rc == 0 ? std::string() : "rc " + std::to_string(rc) + ": " + out;
}

TEST(TmpFileName, NamesEveryKindColourAndCropAndNothingElse) {
  const struct {
    int32_t compression;
    uint32_t colour;
    uint8_t resize;
    const char* name;
  } cases[] = {
      {6, 2, 1, "jpeglossless_gray_resize.dcm"}, {100, 1, 0, "jpgprocess1HQ_color.dcm"},
      {0, 1, 0, "raw_color.dcm"},                {5, 2, 1, "jpeg2000LQ_gray_resize.dcm"},
      {1, 2, 0, "rle_gray.dcm"},                 {80, 1, 1, "jpgprocess1LQ_color_resize.dcm"},
      {7, 1, 0, nullptr},                        {0, 0, 0, nullptr},
      {0, 3, 0, nullptr},
  };
  for (const auto& c : cases) {
    const char* name = DcmShareData::GetTmpFileName(c.compression, c.colour, c.resize);
    EXPECT_STREQ(name, c.name) << c.compression << " " << c.colour << " " << int(c.resize);
  }
}

// Temporary paths stay below the temporary folder and within 255 characters.
TEST(DataPathCreator, MakesFoldersBelowTheTemporaryFolderAndRemovesOnlyThere) {
  dicomtest::InstallPlatform();
  TempRoot root;
  DcmFrameworkManager* framework = DcmFrameworkManager::GetInstance();
  framework->SetProcessMode(0);
  framework->Init();
  const DcmID a = DcmID::New(), b = DcmID::New();
  std::string path;
  {
    DcmDataPathCreator creator;
    const char* made = creator.CreatePath({a, b});
    ASSERT_NE(made, nullptr);
    path = made;
  }
  EXPECT_EQ(path, std::string(framework->GetTempPath()) + "\\" + a.c_str() + "\\" + b.c_str() + "\\Temp.dcm");
  struct stat st;
  EXPECT_EQ(stat(root.Host(path.substr(0, path.rfind('\\'))).c_str(), &st), 0);
  // Nine levels fit under the default root, ten do not; nothing is made then.
  std::vector<DcmID> ten(10, a);
  DcmDataPathCreator tooDeep;
  EXPECT_EQ(tooDeep.CreatePath(ten), nullptr);
  ASSERT_EQ(std::strlen(framework->GetTempPath()), 13u);
  EXPECT_NE(tooDeep.CreatePath(std::vector<DcmID>(9, b)), nullptr);
  // A file outside the temporary folder is never removed.
  root.WriteFile("D:\\keep.txt", "x");
  EXPECT_FALSE(DcmDataPathCreator::DeletePath("D:\\keep.txt"));
  EXPECT_EQ(stat(root.Host("D:\\keep.txt").c_str(), &st), 0);
  // The file and its folders go up to the temporary folder itself.
  root.WriteFile(path, "pixels");
  EXPECT_TRUE(DcmDataPathCreator::DeletePath(path.c_str()));
  EXPECT_NE(stat(root.Host(std::string(framework->GetTempPath()) + "\\" + a.c_str()).c_str(), &st), 0);
  EXPECT_EQ(stat(root.Host(framework->GetTempPath()).c_str(), &st), 0);
  framework->Uninit();
}

class FileShareDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dicomtest::InstallPlatform();
    if (!HavePydicom()) GTEST_SKIP() << "pydicom is not installed (scripts/packages.txt)";
    m_framework = DcmFrameworkManager::GetInstance();
    m_framework->SetProcessMode(0);
    m_framework->Init();
    ASSERT_TRUE(m_framework->IsInitialized());
    // The fixtures: mono.dcm 64 x 48 grey, rgb.dcm 56 x 40 colour, cine.dcm
    // 40 x 32 grey of 10 frames.
    MakeFolders(m_root.Host("D:\\in"));
    std::string out;
    ASSERT_EQ(dicomtest::RunTool({Python3(), kFixtures, "write", m_root.Host("D:\\in")}, &out), 0) << out;
  }
  void TearDown() override {
    if (m_framework && m_framework->IsInitialized()) m_framework->Uninit();
  }
  std::string Fixture(const char* name) const { return m_root.Host(std::string("D:\\in\\") + name); }
  // A 3 x 2 grey 8-bit image node under the series, its pixels added in the
  // pieces given; empty when a piece is refused.
  static DcmID AddImageNode(DcmAppDataManager& tree, const DcmID& series, int number,
                            const std::vector<std::string>& pieces) {
    const DcmID image = tree.CreateNode(4, series);
    DcmFrmDataStruct::Item* item = tree.GetNodeItem(image);
    item->AddString(0x00080016, "1.2.840.10008.5.1.4.1.1.7");
    item->AddString(0x00080018, ("1.2.826.0.1.3680043.2.1125.77.1." + std::to_string(number)).c_str());
    for (auto [tag, v] : {std::pair<uint32_t, uint16_t>{0x00280010, 2}, {0x00280011, 3}, {0x00280002, 1},
                          {0x00280100, 8}, {0x00280101, 8}, {0x00280102, 7}, {0x00280103, 0}})
      item->AddUShort(tag, v);
    item->AddString(0x00280004, "MONOCHROME2");
    for (const std::string& piece : pieces) {
      auto* pixel = new PixelDataImpl();
      pixel->SetTag(DcmFrmDataStruct::kPixelDataTag);
      pixel->SetData(reinterpret_cast<const uint8_t*>(piece.data()), static_cast<uint32_t>(piece.size()),
                     PixelDataImpl::kCopy);
      if (!tree.AddData(image, pixel)) return DcmID();
    }
    return image;
  }
  std::string TempFolder() const { return m_root.Host(m_framework->GetTempPath()); }

  TempRoot m_root;
  DcmFrameworkManager* m_framework = nullptr;
};

TEST_F(FileShareDataTest, ListedFilesAndFoldersGiveOneImagePerDicomFile) {
  // A folder holding the cine, a text file and a sub-folder with the colour
  // image; a listed file first, a missing path last.
  MakeFolders(m_root.Host("D:\\list\\sub"));
  ASSERT_EQ(std::rename(Fixture("cine.dcm").c_str(), m_root.Host("D:\\list\\cine.dcm").c_str()), 0);
  ASSERT_EQ(std::rename(Fixture("rgb.dcm").c_str(), m_root.Host("D:\\list\\sub\\rgb.dcm").c_str()), 0);
  m_root.WriteFile("D:\\list\\notes.txt", "not an image");
  DcmFileParameterShareData data({"D:\\in\\mono.dcm", "D:\\list", "D:\\missing"});
  ASSERT_EQ(data.GetImageNum(), 3);
  // Frames per image, in list order, then the folder's (either order).
  std::map<std::string, std::pair<int32_t, std::string>> seen;
  for (int32_t i = 0; i < 3; ++i) {
    std::unique_ptr<DcmDataset> ds(data.GetImageDataset(i));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->FindElement(0x0002, 0x0010), nullptr);
    std::string photometric, frames = "1";
    ds->FindString(0x0028, 0x0004, photometric);
    ds->FindString(0x0028, 0x0008, frames);
    uint16_t columns = 0;
    ds->FindUint16(0x0028, 0x0011, columns);
    seen[std::to_string(columns)] = {std::atoi(frames.c_str()), photometric};
    if (i == 0) { EXPECT_EQ(columns, 64); }
  }
  EXPECT_EQ(seen["64"], std::make_pair(1, std::string("MONOCHROME2")));
  EXPECT_EQ(seen["56"], std::make_pair(1, std::string("RGB")));
  EXPECT_EQ(seen["40"], std::make_pair(10, std::string("MONOCHROME2")));
  // The raw file holds the frames as they were: the cine's tenth frame.
  int32_t cine = -1;
  for (int32_t i = 0; i < 3; ++i) {
    std::unique_ptr<DcmDataset> ds(data.GetImageDataset(i));
    uint16_t columns = 0;
    ds->FindUint16(0x0028, 0x0011, columns);
    if (columns == 40) cine = i;
  }
  uint8_t* frame = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(data.GetImageFrame(cine, 9, frame, length, TmpFileShareParam()));
  const std::vector<uint8_t> pixels = Tail(m_root.Host("D:\\list\\cine.dcm"), 40 * 32 * 10);
  ASSERT_EQ(length, 40u * 32u);
  EXPECT_TRUE(std::equal(frame, frame + length, pixels.end() - 40 * 32));
  EXPECT_FALSE(data.GetImageFrame(cine, 10, frame, length, TmpFileShareParam()));
  IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
  mem->Free(frame);
  DcmPALFactory()->ReleaseMemoryHandle(mem);
}

TEST_F(FileShareDataTest, EachFormIsMadeOnceBesideTheRawFileAndAllGoWithTheData) {
  std::string folder;
  {
    DcmFileParameterShareData data({"D:\\in\\mono.dcm"});
    ASSERT_EQ(data.GetImageNum(), 1);
    folder = m_root.Host(data.GetImageFolder(0));
    ASSERT_TRUE(Exists(folder + "/Temp.dcm"));
    TmpFileShareParam lossless;
    lossless.compression = 6;
    ASSERT_TRUE(data.PrepareTmpFile(lossless));
    EXPECT_TRUE(Exists(folder + "/jpeglossless_gray.dcm"));
    const size_t files = ListFiles(folder).size();
    ASSERT_TRUE(data.PrepareTmpFile(lossless));
    EXPECT_EQ(ListFiles(folder).size(), files);
    // A crop past the image fails and leaves nothing; two crops inside it
    // get a file each.
    struct Crop {
      uint16_t x, y, w, h;
      bool ok;
    };
    for (const Crop& c : {Crop{60, 0, 8, 8, false}, Crop{0, 0, 0, 8, false}, Crop{2, 3, 16, 8, true},
                          Crop{10, 20, 24, 12, true}}) {
      TmpFileShareParam crop;
      crop.resize.resize = 1;
      crop.resize.x = c.x;
      crop.resize.y = c.y;
      crop.resize.width = c.w;
      crop.resize.height = c.h;
      const size_t before = ListFiles(folder).size();
      EXPECT_EQ(data.PrepareTmpFile(crop), c.ok) << c.x;
      EXPECT_EQ(ListFiles(folder).size(), before + (c.ok ? 1 : 0)) << c.x;
    }
    // 16-bit grey is refused where a conversion is asked: nothing here has
    // more than 8 bits, so the colour request just makes its file.
    TmpFileShareParam colour;
    colour.colortype = DcmFrmDataStruct::Color;
    EXPECT_TRUE(data.PrepareTmpFile(colour));
    EXPECT_TRUE(Exists(folder + "/raw_color.dcm"));
  }
  // The image's folder and the data's own folder are gone.
  EXPECT_FALSE(Exists(folder));
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
  // Unless they are kept: then they outlive the data, for their keeper.
  std::string kept;
  {
    DcmFileParameterShareData data({"D:\\in\\mono.dcm"});
    kept = data.GetImageFolder(0);
    EXPECT_TRUE(data.KeepTmpFiles(true));
  }
  EXPECT_TRUE(Exists(m_root.Host(kept) + "/Temp.dcm"));
  DcmDataPathCreator::DeletePath((kept + "\\Temp.dcm").c_str());
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

// A 16-bit image keeps two bytes a sample, big-endian words come out in the
// host's order, and crop and conversion, made for 8-bit samples, refuse it.
TEST_F(FileShareDataTest, SixteenBitWordsKeepTheirValuesAndRefuseCropAndConversion) {
  if (!dicomtest::ToolAvailable("dcmconv")) GTEST_SKIP() << "DCMTK tools are not installed";
  const std::string little = m_root.Host("D:\\in\\wide.dcm"), big = m_root.Host("D:\\in\\wide_be.dcm");
  const char* script =
      "import sys, numpy as np, pydicom\n"
      "from pydicom.dataset import Dataset, FileMetaDataset\n"
      "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
      "m = FileMetaDataset(); m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
      "m.MediaStorageSOPInstanceUID = generate_uid(); m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
      "d = Dataset(); d.file_meta = m; d.SOPClassUID = m.MediaStorageSOPClassUID\n"
      "d.SOPInstanceUID = m.MediaStorageSOPInstanceUID; d.PatientName = 'Wide'\n"
      "d.Rows = 4; d.Columns = 6; d.SamplesPerPixel = 1; d.PhotometricInterpretation = 'MONOCHROME2'\n"
      "d.BitsAllocated = 16; d.BitsStored = 12; d.HighBit = 11; d.PixelRepresentation = 0\n"
      "d.PixelData = (np.arange(24, dtype='<u2') * 150 + 7).tobytes()\n"
      "d.is_little_endian = True; d.is_implicit_VR = False\n"
      "d.save_as(sys.argv[1], write_like_original=False)\n";
  std::string out;
  ASSERT_EQ(dicomtest::RunTool({Python3(), "-c", script, little}, &out), 0) << out;
  ASSERT_EQ(dicomtest::RunTool({"dcmconv", "+tb", little, big}, &out), 0) << out;
  std::vector<uint16_t> expected(24);
  for (size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<uint16_t>(i * 150 + 7);
  for (const char* name : {"D:\\in\\wide.dcm", "D:\\in\\wide_be.dcm"}) {
    SCOPED_TRACE(name);
    DcmFileParameterShareData data({name});
    ASSERT_EQ(data.GetImageNum(), 1);
    uint8_t* frame = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(data.GetImageFrame(0, 0, frame, length, TmpFileShareParam()));
    ASSERT_EQ(length, 48u);
    std::vector<uint16_t> words(24);
    std::memcpy(words.data(), frame, 48);
    EXPECT_EQ(words, expected);
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    mem->Free(frame);
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    TmpFileShareParam crop;
    crop.resize = {1, 1, 1, 2, 2};
    TmpFileShareParam colour;
    colour.colortype = DcmFrmDataStruct::Color;
    const std::string folder = m_root.Host(data.GetImageFolder(0));
    const size_t files = ListFiles(folder).size();
    EXPECT_FALSE(data.PrepareTmpFile(crop));
    EXPECT_FALSE(data.PrepareTmpFile(colour));
    EXPECT_EQ(ListFiles(folder).size(), files);
  }
}

// The icon of a file travels with the image's attributes, its pixels read
// from the file while the image's own stay there.
TEST_F(FileShareDataTest, AnIconsPixelsComeWithTheAttributes) {
  const std::string path = m_root.Host("D:\\in\\icon.dcm");
  const char* script =
      "import sys, numpy as np, pydicom\n"
      "from pydicom.dataset import Dataset, FileMetaDataset\n"
      "from pydicom.sequence import Sequence\n"
      "from pydicom.uid import ExplicitVRLittleEndian, generate_uid\n"
      "m = FileMetaDataset(); m.MediaStorageSOPClassUID = '1.2.840.10008.5.1.4.1.1.7'\n"
      "m.MediaStorageSOPInstanceUID = generate_uid(); m.TransferSyntaxUID = ExplicitVRLittleEndian\n"
      "def grey(d, r, c, v):\n"
      "  d.Rows = r; d.Columns = c; d.SamplesPerPixel = 1; d.PhotometricInterpretation = 'MONOCHROME2'\n"
      "  d.BitsAllocated = 8; d.BitsStored = 8; d.HighBit = 7; d.PixelRepresentation = 0\n"
      "  d.PixelData = (np.arange(r * c) * v % 256).astype('u1').tobytes()\n"
      "d = Dataset(); d.file_meta = m; d.SOPClassUID = m.MediaStorageSOPClassUID\n"
      "d.SOPInstanceUID = m.MediaStorageSOPInstanceUID; d.PatientName = 'Icon'\n"
      "icon = Dataset(); grey(icon, 4, 4, 13); d.IconImageSequence = Sequence([icon]); grey(d, 8, 8, 3)\n"
      "d.is_little_endian = True; d.is_implicit_VR = False\n"
      "d.save_as(sys.argv[1], write_like_original=False)\n";
  std::string out;
  ASSERT_EQ(dicomtest::RunTool({Python3(), "-c", script, path}, &out), 0) << out;
  DcmFileParameterShareData data({"D:\\in\\icon.dcm"});
  ASSERT_EQ(data.GetImageNum(), 1);
  std::unique_ptr<DcmDataset> ds(data.GetImageDataset(0));
  ASSERT_NE(ds, nullptr);
  auto* sequence = dynamic_cast<DcmSequenceOfItems*>(ds->FindElement(0x0088, 0x0200));
  ASSERT_NE(sequence, nullptr);
  ASSERT_EQ(sequence->Card(), 1u);
  auto* pixels = dynamic_cast<DcmOtherByteOtherWord*>(sequence->GetItem(0)->FindElement(0x7FE0, 0x0010));
  ASSERT_NE(pixels, nullptr);
  uint8_t* bytes = nullptr;
  ASSERT_TRUE(pixels->GetUint8Array(bytes).IsGood());
  ASSERT_NE(bytes, nullptr);
  ASSERT_EQ(pixels->GetLengthField(), 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(bytes[i], (i * 13) % 256) << i;
}

// ------------------------------------------------- through the framework

class JobLog : public DcmFrmDataStruct::DcmInfoNotify {
 public:
  void OnJobInfo(const DcmJobInfo& info) override {
    std::lock_guard<std::mutex> l(m_lock);
    auto& last = m_state[info.jobId.c_str()];
    if (last != info.state) m_sequence.emplace_back(info.serviceName, info.state);
    last = info.state;
    m_changed.notify_all();
  }
  // Bounded wait until n jobs have ended.
  bool WaitEnded(size_t n) {
    std::unique_lock<std::mutex> l(m_lock);
    return m_changed.wait_for(l, std::chrono::seconds(120), [&] {
      size_t ended = 0;
      for (auto& [id, s] : m_state) ended += DcmFrmDataStruct::IsFinalJobState(s) ? 1 : 0;
      return ended >= n;
    });
  }
  std::vector<std::pair<std::string, int32_t>> Sequence() {
    std::lock_guard<std::mutex> l(m_lock);
    return m_sequence;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::map<std::string, int32_t> m_state;
  std::vector<std::pair<std::string, int32_t>> m_sequence;
};

class FileShareStoreTest : public FileShareDataTest {
 protected:
  // A storescp that accepts every transfer syntax into its own folder.
  uint16_t StartServer(const std::string& name) {
    const uint16_t port = FreePort();
    const std::string out = m_root.Path() + "/" + name;
    mkdir(out.c_str(), 0755);
    m_servers.push_back(std::make_unique<Peer>(
        std::vector<std::string>{"storescp", "-aet", name, "+xa", "-od", out, std::to_string(port)}, port));
    EXPECT_TRUE(m_servers.back()->Ready());
    return port;
  }
  DcmFrmDataStruct::DcmRemoteConfig Remote(const std::string& name, uint16_t port) const {
    DcmFrmDataStruct::DcmRemoteConfig r;
    r.service.serviceType = DcmFrmDataStruct::StorageSCP;
    std::snprintf(r.service.serviceName, sizeof(r.service.serviceName), "%s", name.c_str());
    std::snprintf(r.associate.aeTitle, 17, "%s", name.c_str());
    std::snprintf(r.associate.host, 64, "%s", "127.0.0.1");
    r.associate.port = port;
    r.associate.maxPDU = 0x4000;
    return r;
  }
  // One transaction with the three fixtures to every remote; true when
  // every job succeeded.
  // A transaction to the remotes whose states the log records.
  DcmID Open(const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& remotes) {
    IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
    DcmID id;
    ctrl->CreateTransaction(id);
    DcmFrmDataStruct::DcmLocalConfig local;
    std::snprintf(local.associate.aeTitle, 17, "%s", "HALSCU");
    ctrl->SetLocalConfig(id, local);
    for (const auto& r : remotes) ctrl->AddRemoteConfig(id, r);
    ctrl->RegisterNotify(id, &m_log);
    return id;
  }
  bool Send(const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& remotes, bool asTree = false) {
    IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
    const DcmID id = Open(remotes);
    if (asTree) {
      // The application's way: a tree whose patient level names the folder.
      DcmAppDataManager* tree = m_framework->GetAppDataManager();
      const DcmID root = tree->CreateNode(0, DcmID()), patient = tree->CreateNode(1, root);
      ComplexDataImpl* list = tree->CreateComplexData(DcmShareDataBuilder::kFilePathSequence);
      list->AddItem()->AddString(DcmShareDataBuilder::kFilePath, "D:\\in");
      EXPECT_TRUE(tree->AddData(patient, list));
      EXPECT_TRUE(m_framework->CommitTree(id, root));
      EXPECT_FALSE(tree->IsNodeExist(root));
    } else {
      EXPECT_TRUE(ctrl->Commit(id, new DcmFileParameterShareData({"D:\\in"})));
    }
    EXPECT_TRUE(m_log.WaitEnded(remotes.size()));
    bool all = true;
    for (const auto& [name, state] : m_log.Sequence())
      if (DcmFrmDataStruct::IsFinalJobState(state)) all = all && state == DcmFrmDataStruct::JobSucceeded;
    EXPECT_TRUE(ctrl->ReleaseTransaction(id));
    for (auto& s : m_servers) EXPECT_TRUE(s->Stop());
    return all;
  }
  std::vector<std::string> Received(const std::string& name) const { return ListFiles(m_root.Path() + "/" + name); }
  // Every fixture has its instance among the files, pixels as asked.
  void ExpectFixtures(const std::string& name, const std::vector<std::string>& how = {},
                      const char* tool = nullptr) {
    std::vector<std::string> files = Received(name);
    ASSERT_EQ(files.size(), 3u) << name;
    std::string folder = m_root.Path() + "/" + name;
    if (tool) {
      // The coded files, decoded by DCMTK into a folder of their own.
      folder += "-plain";
      mkdir(folder.c_str(), 0755);
      for (const std::string& f : files)
        ASSERT_EQ(dicomtest::RunTool({tool, f, folder + f.substr(f.rfind('/'))}), 0) << f;
    }
    for (const char* fixture : {"mono.dcm", "rgb.dcm", "cine.dcm"}) {
      SCOPED_TRACE(std::string(name) + " " + fixture);
      EXPECT_EQ(Compare(Fixture(fixture), folder, how), "");
    }
    for (const std::string& f : files) {
      std::string dump;
      EXPECT_EQ(dicomtest::RunTool({"dcmdump", "-q", f}, &dump), 0) << dump;
      if (!dicomtest::ToolAvailable("dciodvfy")) continue;
      std::string out;
      dicomtest::RunTool({"dciodvfy", f}, &out);
      std::istringstream lines(out);
      for (std::string line; std::getline(lines, line);) EXPECT_EQ(line.find("Error"), std::string::npos) << f << ": " << line;
    }
  }

  std::vector<std::unique_ptr<Peer>> m_servers;
  JobLog m_log;
};

TEST_F(FileShareStoreTest, TwoServersReceiveTheFixturesOneAssociationAfterTheOther) {
  const uint16_t a = StartServer("ARCHIVE1"), b = StartServer("ARCHIVE2");
  ASSERT_TRUE(Send({Remote("ARCHIVE1", a), Remote("ARCHIVE2", b)}));
  // Both jobs share the storage queue: the second starts once the first ended.
  const auto sequence = m_log.Sequence();
  const auto firstDone = std::find(sequence.begin(), sequence.end(),
                                   std::make_pair(std::string("ARCHIVE1"), int32_t(DcmFrmDataStruct::JobSucceeded)));
  const auto secondRuns = std::find(sequence.begin(), sequence.end(),
                                    std::make_pair(std::string("ARCHIVE2"), int32_t(DcmFrmDataStruct::JobRunning)));
  ASSERT_NE(firstDone, sequence.end());
  ASSERT_NE(secondRuns, sequence.end());
  EXPECT_LT(firstDone - sequence.begin(), secondRuns - sequence.begin());
  ExpectFixtures("ARCHIVE1");
  ExpectFixtures("ARCHIVE2");
  // The transaction's temporary files went with it.
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

TEST_F(FileShareStoreTest, ATreeNamingTheFilesIsCommittedAsTheirImages) {
  const uint16_t a = StartServer("TREE");
  ASSERT_TRUE(Send({Remote("TREE", a)}, true));
  ExpectFixtures("TREE");
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

TEST_F(FileShareStoreTest, ATreeOfImageNodesIsSentAsItsImagesWithTheLevelsAboveThem) {
  const uint16_t port = StartServer("NODES");
  DcmAppDataManager* tree = m_framework->GetAppDataManager();
  const DcmID root = tree->CreateNode(0, DcmID());
  const DcmID patient = tree->CreateNode(1, root), study = tree->CreateNode(2, patient);
  const DcmID series = tree->CreateNode(3, study);
  tree->GetNodeItem(patient)->AddString(0x00100010, "Rex^Dog");
  tree->GetNodeItem(patient)->AddString(0x00100020, "VET-7");
  tree->GetNodeItem(study)->AddString(0x0020000D, "1.2.826.0.1.3680043.2.1125.77");
  tree->GetNodeItem(series)->AddString(0x0020000E, "1.2.826.0.1.3680043.2.1125.77.1");
  tree->GetNodeItem(series)->AddString(0x00080060, "US");
  for (int i = 0; i < 2; ++i) {
    // Pixels in two pieces, as a sender adds them: they meet in the node's file.
    const DcmID image =
        AddImageNode(*tree, series, i + 1, {std::string("\x01\x02\x03"), std::string(1, char(10 * (i + 1))) + "\x05\x06"});
    ASSERT_FALSE(image.IsEmpty());
    // The image's own value of a tag stands before its series'.
    if (i == 1) tree->GetNodeItem(image)->AddString(0x00080060, "OT");
  }
  IDcmTransactionCtrl* ctrl = DcmInterfaceFactory::GetInstance().GetTransactionCtrl();
  const DcmID id = Open({Remote("NODES", port)});
  ASSERT_TRUE(m_framework->CommitTree(id, root));
  // A second tree for the committed transaction is refused and goes at once
  // with its pixel file (the folder is found empty at the end).
  const DcmID again = tree->CreateNode(0, DcmID());
  ASSERT_FALSE(AddImageNode(*tree, tree->CreateNode(3, tree->CreateNode(2, tree->CreateNode(1, again))), 3,
                            {"\x01\x02\x03\x04\x05\x06"})
                   .IsEmpty());
  EXPECT_FALSE(m_framework->CommitTree(id, again));
  EXPECT_EQ(tree->DetachTree(again), nullptr);
  ASSERT_TRUE(m_log.WaitEnded(1));
  EXPECT_EQ(m_log.Sequence().back().second, DcmFrmDataStruct::JobSucceeded);
  EXPECT_TRUE(ctrl->ReleaseTransaction(id));
  for (auto& server : m_servers) EXPECT_TRUE(server->Stop());
  std::vector<std::string> files = Received("NODES");
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u);
  std::string shown;
  for (const std::string& f : files) {
    std::string out;
    ASSERT_EQ(dicomtest::RunTool({Python3(), "-c",
                                  "import sys, pydicom\n"
                                  "d = pydicom.dcmread(sys.argv[1])\n"
                                  "print(d.SOPInstanceUID[-1], d.PatientName, d.PatientID, d.StudyInstanceUID[-2:],"
                                  " d.Modality, d.pixel_array.flatten().tolist())\n",
                                  f},
                                 &out),
              0)
        << out;
    shown += out;
  }
  std::istringstream lines(shown);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"1 Rex^Dog VET-7 77 US [1, 2, 3, 10, 5, 6]",
                                            "2 Rex^Dog VET-7 77 OT [1, 2, 3, 20, 5, 6]"}));
  EXPECT_TRUE(ListFiles(TempFolder()).empty()) << "the written images and their forms went with the transaction";
}

// An image node whose pixels do not fill its frames is left out of the
// images (it would go out without pixels) and the last error says why.
TEST_F(FileShareDataTest, ATreeImageWhosePixelsDoNotFillItsFramesIsLeftOut) {
  DcmAppDataManager* tree = m_framework->GetAppDataManager();
  const DcmID root = tree->CreateNode(0, DcmID());
  const DcmID series = tree->CreateNode(3, tree->CreateNode(2, tree->CreateNode(1, root)));
  ASSERT_FALSE(AddImageNode(*tree, series, 1, {"\x01\x02\x03\x04\x05\x06"}).IsEmpty());
  ASSERT_FALSE(AddImageNode(*tree, series, 2, {"\x01\x02\x03\x04\x05"}).IsEmpty());
  ASSERT_FALSE(AddImageNode(*tree, series, 3, {"\x01\x02\x03\x04\x05\x06\x07\x08"}).IsEmpty());
  DcmAppTree* detached = tree->DetachTree(root);
  ASSERT_NE(detached, nullptr);
  auto* images = new DcmFileShareData(detached);
  DeleteAppTree(detached);
  ASSERT_EQ(images->GetImageNum(), 1);
  std::unique_ptr<DcmDataset> kept(images->GetImageDataset(0));
  std::string uid;
  ASSERT_TRUE(kept && kept->FindString(0x0008, 0x0018, uid));
  EXPECT_EQ(uid, "1.2.826.0.1.3680043.2.1125.77.1.1");
  EXPECT_EQ(DcmLastErrorRecord::GetInstance().GetErrorCode(), 2);
  delete images;
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

// A tree's images are its leaves: an image node sends its own pixel file,
// taken over from the tree (the tree's end leaves it, the images' end takes
// it), and a level without children is an image of attributes only.
TEST_F(FileShareDataTest, ATreesLeavesAreItsImagesAndImageNodesKeepTheirPixelFiles) {
  DcmAppDataManager* tree = m_framework->GetAppDataManager();
  const DcmID root = tree->CreateNode(0, DcmID());
  const DcmID patient = tree->CreateNode(1, root);
  tree->GetNodeItem(patient)->AddString(0x00100010, "Rex^Dog");
  const DcmID study = tree->CreateNode(2, patient);
  const DcmID series = tree->CreateNode(3, study);
  const DcmID image = AddImageNode(*tree, series, 1, {"\x01\x02\x03", "\x04\x05\x06"});
  ASSERT_FALSE(image.IsEmpty());
  const DcmID report = tree->CreateNode(3, study);
  tree->GetNodeItem(report)->AddString(0x00080060, "SR");
  auto* pixel = dynamic_cast<PixelDataImpl*>(tree->FindData(image, DcmFrmDataStruct::kPixelDataTag));
  ASSERT_NE(pixel, nullptr);
  const std::string pixelFile = pixel->GetFilePath();
  DcmAppTree* detached = tree->DetachTree(root);
  ASSERT_NE(detached, nullptr);
  auto* images = new DcmFileShareData(detached);
  DeleteAppTree(detached);
  struct stat st;
  EXPECT_EQ(stat(m_root.Host(pixelFile).c_str(), &st), 0) << "the images hold the node's pixel file";

  ASSERT_EQ(images->GetImageNum(), 2);
  EXPECT_EQ(images->GetImageFolder(0) + "\\Temp.dcm", pixelFile);
  uint8_t* frame = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(images->GetImageFrame(0, 0, frame, length, TmpFileShareParam()));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(frame), length), "\x01\x02\x03\x04\x05\x06");
  IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
  mem->Free(frame);
  DcmPALFactory()->ReleaseMemoryHandle(mem);
  std::unique_ptr<DcmDataset> first(images->GetImageDataset(0)), second(images->GetImageDataset(1));
  ASSERT_TRUE(first && second);
  std::string name, modality;
  EXPECT_TRUE(first->FindString(0x0010, 0x0010, name) && name == "Rex^Dog") << name;
  EXPECT_TRUE(second->FindString(0x0010, 0x0010, name) && name == "Rex^Dog") << name;
  EXPECT_TRUE(second->FindString(0x0008, 0x0060, modality) && modality == "SR") << modality;
  EXPECT_NE(first->FindElement(0x7FE0, 0x0010), nullptr);
  EXPECT_EQ(second->FindElement(0x7FE0, 0x0010), nullptr);
  EXPECT_FALSE(images->GetImageFrame(1, 0, frame, length, TmpFileShareParam()));
  delete images;
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

// Adds up what a parser reports.
class ProgressSum : public IDcmFileParse::ProgressNotify {
 public:
  void Progress(int32_t added) override { sum += added; }
  int32_t sum = 0;
};

// A parser loads a file into the framework's own data set with its pixels
// left in the file and read from there, and saves a tree's one image as a
// file that another reader reads back; each whole run reports 100 percent.
TEST_F(FileShareDataTest, AParserLoadsAFileLeavingItsPixelsThereAndSavesATreesImageAsAFile) {
  DcmInterfaceFactory& factory = DcmInterfaceFactory::GetInstance();
  std::unique_ptr<IDcmFileParse> load(factory.CreateFileParse("D:\\in\\mono.dcm", DcmFileParse::LOAD_FILE));
  ASSERT_NE(load, nullptr);
  ProgressSum loading;
  load->SetProgressNotify(&loading);
  DcmFrmDataStruct::Dataset* loaded = nullptr;
  ASSERT_TRUE(load->Load(loaded, 0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loading.sum, 100);
  auto* columns = dynamic_cast<DcmFrmDataStruct::UShortData*>(loaded->FindData(0x00280011, nullptr));
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->GetFirst(), 64);
  auto* pixel = dynamic_cast<PixelDataImpl*>(loaded->FindData(DcmFrmDataStruct::kPixelDataTag, nullptr));
  ASSERT_NE(pixel, nullptr);
  EXPECT_EQ(pixel->GetStorageKind(), PixelDataImpl::kInFile);
  std::vector<uint8_t> frame(64 * 48);
  uint32_t count = 0;
  ASSERT_TRUE(pixel->GetFrame(0, frame.data(), static_cast<uint32_t>(frame.size()), count));
  EXPECT_EQ(count, frame.size());
  EXPECT_EQ(frame, Tail(Fixture("mono.dcm"), 64 * 48));
  DcmFrmDataStruct::Dataset* again = nullptr;
  EXPECT_TRUE(load->Load(again, 0));
  EXPECT_EQ(again, loaded);
  EXPECT_EQ(loading.sum, 100) << "kept, not read again";

  std::unique_ptr<IDcmFileParse> missing(factory.CreateFileParse("D:\\in\\none.dcm", DcmFileParse::LOAD_FILE));
  DcmFrmDataStruct::Dataset* none = loaded;
  EXPECT_FALSE(missing->Load(none, 0));
  EXPECT_EQ(none, nullptr);
  std::string text;
  int32_t code = 0;
  missing->GetLastError(text, code);
  EXPECT_EQ(text, "DICOM ERR");
  EXPECT_EQ(code, 16);

  DcmAppDataManager* tree = m_framework->GetAppDataManager();
  const DcmID root = tree->CreateNode(0, DcmID());
  const DcmID series = tree->CreateNode(3, tree->CreateNode(2, tree->CreateNode(1, root)));
  ASSERT_FALSE(AddImageNode(*tree, series, 4, {"\x01\x02\x03\x04\x05\x06"}).IsEmpty());
  MakeFolders(m_root.Host("D:\\out"));
  std::unique_ptr<IDcmFileParse> save(factory.CreateFileParse("D:\\out\\saved.dcm", DcmFileParse::SAVE_FILE));
  ProgressSum saving;
  save->SetProgressNotify(&saving);
  ASSERT_TRUE(save->Save(root));
  EXPECT_EQ(saving.sum, 100);
  EXPECT_FALSE(tree->IsNodeExist(root)) << "the saved tree left the application data";
  const std::string saved = m_root.Host("D:\\out\\saved.dcm");
  std::string out;
  ASSERT_EQ(dicomtest::RunTool({"dcmftest", saved}, &out), 0) << out;
  ASSERT_EQ(dicomtest::RunTool({Python3(), "-c",
                                "import sys, pydicom\n"
                                "d = pydicom.dcmread(sys.argv[1])\n"
                                "print(d.SOPInstanceUID, d.pixel_array.flatten().tolist())\n",
                                saved},
                               &out),
            0)
      << out;
  EXPECT_EQ(out, "1.2.826.0.1.3680043.2.1125.77.1.4 [1, 2, 3, 4, 5, 6]\n");
  // A tree that is not there saves nothing, and a failed save leaves no file.
  EXPECT_FALSE(save->Save(root));
  struct stat st;
  EXPECT_NE(stat(saved.c_str(), &st), 0);
  EXPECT_TRUE(ListFiles(TempFolder()).empty());
}

// One image of a share data saved as an ultrasound file: a cine as a
// multi-frame JPEG baseline image, a still in explicit little endian with
// its pixels as they were; an image that is not there leaves no file.
TEST_F(FileShareDataTest, AParserSavesOneImageOfAShareDataAsAnUltrasoundFile) {
  auto* images = new DcmFileParameterShareData({"D:\\in\\cine.dcm", "D:\\in\\mono.dcm"});
  ASSERT_EQ(images->GetImageNum(), 2);
  DcmInterfaceFactory& factory = DcmInterfaceFactory::GetInstance();
  for (int32_t index : {0, 1, 2}) {
    SCOPED_TRACE(index);
    const std::string path = "D:\\out\\" + std::to_string(index) + ".dcm";
    std::unique_ptr<IDcmFileParse> parse(factory.CreateFileParse(path.c_str(), DcmFileParse::SAVE_FILE));
    ASSERT_NE(parse, nullptr);
    const bool saved = static_cast<DcmFileParse&>(*parse).SaveImage(images, index);
    struct stat st;
    if (index == 2) {
      EXPECT_FALSE(saved);
      EXPECT_NE(stat(m_root.Host(path).c_str(), &st), 0);
      continue;
    }
    ASSERT_TRUE(saved);
    std::string out;
    EXPECT_EQ(dicomtest::RunTool({"dcmftest", m_root.Host(path)}, &out), 0) << out;
    // The sources are clean under dciodvfy, so their copies must be too.
    if (dicomtest::ToolAvailable("dciodvfy")) {
      dicomtest::RunTool({"dciodvfy", m_root.Host(path)}, &out);
      EXPECT_EQ(out.find("Error"), std::string::npos) << out;
    }
    ASSERT_EQ(dicomtest::RunTool({Python3(), "-c",
                                  "import sys, pydicom\n"
                                  "d = pydicom.dcmread(sys.argv[1])\n"
                                  "print(d.file_meta.TransferSyntaxUID, d.SOPClassUID, d.get('NumberOfFrames', 1))\n"
                                  "if d.file_meta.TransferSyntaxUID.endswith('.1'):\n"
                                  "    print(d.PixelData == pydicom.dcmread(sys.argv[2]).PixelData)\n",
                                  m_root.Host(path), Fixture("mono.dcm")},
                                 &out),
              0)
        << out;
    EXPECT_EQ(out, index == 0 ? "1.2.840.10008.1.2.4.50 1.2.840.10008.5.1.4.1.1.3.1 10\n"
                              : "1.2.840.10008.1.2.1 1.2.840.10008.5.1.4.1.1.6.1 1\nTrue\n");
    if (index == 0) {
      EXPECT_EQ(dicomtest::RunTool({"dcmdjpeg", m_root.Host(path), m_root.Host("D:\\out\\plain.dcm")}, &out), 0)
          << out;
    }
  }
  delete images;
}

TEST_F(FileShareDataTest, TheLastReferenceDeletesAndAnEmptySetFillsNothing) {
  auto* images = new DcmFileParameterShareData({});
  EXPECT_FALSE(images->Release());
  EXPECT_TRUE(images->AddRef());
  EXPECT_TRUE(images->AddRef());
  DcmItem item;
  item.PutString(0x0010, 0x0010, "REX");
  EXPECT_EQ(*images->FillDataset(item), DCM_NORMAL);
  EXPECT_EQ(item.Card(), 1u);
  EXPECT_TRUE(images->Release());
  EXPECT_EQ(images->GetRefCount(), 1u);
  EXPECT_TRUE(images->Release());  // gone now; the sanitizers see a second delete
  // The fixtures' attributes merged: the first image's value of a shared tag stays.
  auto* two = new DcmFileParameterShareData({"D:\\in\\mono.dcm", "D:\\in\\rgb.dcm"});
  DcmItem merged;
  two->FillDataset(merged);
  uint16_t columns = 0;
  EXPECT_TRUE(merged.FindUint16(0x0028, 0x0011, columns));
  EXPECT_EQ(columns, 64);
  std::string photometric;
  EXPECT_TRUE(merged.FindString(0x0028, 0x0004, photometric));
  EXPECT_EQ(photometric, "MONOCHROME2");
  delete two;
}

TEST_F(FileShareStoreTest, RleAndJpegLosslessDecodeToTheFixturesBitForBit) {
  auto rle = Remote("RLE", StartServer("RLE"));
  rle.service.compression = 1;
  auto lossless = Remote("LOSSLESS", StartServer("LOSSLESS"));
  lossless.service.compression = 6;
  ASSERT_TRUE(Send({rle, lossless}));
  ExpectFixtures("RLE", {}, "dcmdrle");
  ExpectFixtures("LOSSLESS", {}, "dcmdjpeg");
}

TEST_F(FileShareStoreTest, GreyAndCroppedFormsEqualTheirReferenceAndEachCropHasItsRectangle) {
  auto grey = Remote("GREY", StartServer("GREY"));
  grey.service.colorType = DcmFrmDataStruct::Gray;
  auto crop1 = Remote("CROP1", StartServer("CROP1"));
  crop1.service.resize = {1, 2, 3, 16, 8};
  // A second crop of the same kind and colour, another rectangle.
  auto crop2 = Remote("CROP2", StartServer("CROP2"));
  crop2.service.resize = {1, 10, 20, 24, 12};
  ASSERT_TRUE(Send({grey, crop1, crop2}));
  ExpectFixtures("GREY", {"grey"});
  ExpectFixtures("CROP1", {"crop", "2", "3", "16", "8"});
  ExpectFixtures("CROP2", {"crop", "10", "20", "24", "12"});
}

}  // namespace
