// Basic print: the job records, a whole print run against DCMTK's dcmprscp
// (which keeps every film as stored print and hardcopy grayscale objects),
// and a scripted print peer for the answers a real printer rarely gives.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"

namespace {
using nettest::FillRemote;
using nettest::FreePort;
using nettest::Peer;


// One job image: its pixels (interleaved when colour) and what the data set says.
struct Picture {
  // The sizes are what the data set states; pixels is independent of them, so a test can make a
  // frame that does not fit its description.
  uint16_t rows = 4;
  uint16_t columns = 6;
  uint16_t samples = 1;
  // An empty string leaves the study UID out of the data set altogether.
  std::string study = "1.2.826.0.1.3680043.2.77.100";
  const char* frames = nullptr;  // Number of Frames, when given
  std::string sopClass = "1.2.840.10008.5.1.4.1.1.6.1";
  std::vector<uint8_t> pixels;
};

// Makes a ramp in steps of 5, wrapping at 256: Gray(2, 3, 10) holds 10, 15, 20, 25, 30, 35.
// Different seeds let a test recognise which image arrived.
Picture Gray(uint16_t rows, uint16_t columns, uint8_t seed) {
  Picture p;
  p.rows = rows;
  p.columns = columns;
  for (uint32_t i = 0; i < uint32_t(rows) * columns; ++i) p.pixels.push_back(static_cast<uint8_t>(seed + i * 5));
  return p;
}

Picture Colour(uint16_t rows, uint16_t columns, std::vector<uint8_t> rgb) {
  Picture p;
  p.rows = rows;
  p.columns = columns;
  p.samples = 3;
  p.pixels = std::move(rgb);
  return p;
}

// Serves the pictures as a job's image source. An index outside the list answers null or false
// instead of failing the test, which BadJobRecordsSendNothingHarmful uses to play a missing image.
// Tests declare it before the session, so it outlives the image boxes that refer to it.
class PrintImages : public DcmShareData {
 public:
  std::vector<Picture> pictures;
  int32_t GetImageNum() override { return static_cast<int32_t>(pictures.size()); }
  DcmDataset* GetImageDataset(int32_t i) override {
    if (i < 0 || i >= GetImageNum()) return nullptr;
    const Picture& p = pictures[i];
    DcmDataset* ds = new DcmDataset();
    ds->PutString(0x0008, 0x0016, p.sopClass.c_str());
    ds->PutString(0x0010, 0x0010, "Rex^Dog");
    ds->PutString(0x0010, 0x0020, ("PID" + std::to_string(i)).c_str());
    if (!p.study.empty()) ds->PutString(0x0020, 0x000D, p.study.c_str());
    if (p.frames) ds->PutString(0x0028, 0x0008, p.frames);
    ds->PutUint16(0x0028, 0x0002, p.samples);
    ds->PutString(0x0028, 0x0004, p.samples == 3 ? "RGB" : "MONOCHROME2");
    ds->PutUint16(0x0028, 0x0010, p.rows);
    ds->PutUint16(0x0028, 0x0011, p.columns);
    ds->PutUint16(0x0028, 0x0100, 8);
    ds->PutUint16(0x0028, 0x0101, 8);
    ds->PutUint16(0x0028, 0x0102, 7);
    ds->PutUint16(0x0028, 0x0103, 0);
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  // Ignores the adjustment parameter and hands out the pixels as they are. The caller's earlier
  // buffer is freed and replaced, so frame must be null or come from the same allocator.
  bool GetImageFrame(int32_t i, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    if (i < 0 || i >= GetImageNum()) return false;
    const std::vector<uint8_t>& px = pictures[i].pixels;
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (frame) mem->Free(frame);
    frame = static_cast<uint8_t*>(mem->Alloc(static_cast<uint32_t>(px.size())));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    std::copy(px.begin(), px.end(), frame);
    length = static_cast<uint32_t>(px.size());
    return true;
  }
};

// One film box record holding an image box per job image, made by the film
// box builder; a test may then give it other positions to make it faulty.
std::unique_ptr<DcmPrintSessionParam> Session(PrintImages& images, const char* format, int16_t positions,
                                              const char* photometric = "MONOCHROME2") {
  auto session = std::make_unique<DcmPrintSessionParam>();
  session->m_imageDisplayFormat = format;
  // The colour setting goes in before BuildFilmBox runs on the session; the expected image box
  // class and the item built later depend on this setting.
  session->m_ConfigParam.photometricInterpretion = photometric;
  EXPECT_TRUE(BuildFilmBox(session.get(), &images, images.GetImageNum(), "1.2.840.10008.1.2"));
  // The record can hold more image boxes than positions. The run then spreads them over several
  // films: 7 images on 4 positions make films of 4 and 3.
  session->m_filmBoxes.Last()->record->m_imagePositions = positions;
  return session;
}

// Adds up the progress the run reports and can stop it after some images.
class Progress : public DcmServiceProgressNotifyInterface {
 public:
  // Is called by the service as the run advances; an error returned from here makes the run stop.
  // Otherwise the SCU's own status goes back unchanged, so listening does not alter the outcome.
  const DcmStatus& Notify(DcmULService* service) override {
    // The unchecked cast requires that this notifier is attached to a DcmPrintSCU and to no other
    // service.
    DcmPrintSCU* scu = static_cast<DcmPrintSCU*>(service);
    double share = scu->GetProgress();
    total += share;
    // Shares of 5 and 10 are taken as steps other than images. A job whose share per image came to
    // exactly 5 or 10 would not be counted, so stopAfterImages needs a job with other shares.
    if (share > 0 && share != 5 && share != 10) ++images;
    if (!scu->GetErrorComment().empty()) comments.push_back(scu->GetErrorComment());
    if (stopAfterImages && images >= stopAfterImages) return DCM_ERR_USER_REJECTION;
    return scu->GetStatus();
  }
  double total = 0;
  int images = 0;
  std::vector<std::string> comments;
  // Zero lets the run go to its end.
  int stopAfterImages = 0;
};

// Sorted because readdir promises no order. A folder that cannot be opened gives an empty list.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Pixel Data of a file as DCMTK's dcmdump writes it out.
std::string PixelsByDcmdump(const std::string& file, const std::string& scratch) {
  // The folder may exist from an earlier call, so the result of mkdir is not looked at. Failures
  // below come back as text in angle brackets, which then shows up in the failed comparison.
  mkdir(scratch.c_str(), 0700);
  std::string out;
  if (dicomtest::RunTool({"dcmdump", "-q", "+W", scratch, file}, &out) != 0) return "<dcmdump failed>";
  std::vector<std::string> raw = ListFolder(scratch);
  // Exactly one raw file is expected, so the scratch folder has to be empty on entry.
  if (raw.size() != 1) return "<" + std::to_string(raw.size()) + " raw files>";
  std::string bytes = ReadBytes(scratch + "/" + raw[0]);
  // Removing the file restores that state; otherwise the next call with the same folder would find
  // two.
  std::remove((scratch + "/" + raw[0]).c_str());
  return bytes;
}

std::string AsText(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

class PrintFixture : public ::testing::Test {
 protected:
  void SetUp() override { dicomtest::InstallPlatform(); }
  // The order counts: buffer and configuration first, then the association parameters, then the
  // presentation contexts, and Associate last because it proposes what was added before. False
  // means that either the parameters or the association failed.
  bool Connect(DcmPrintSCU& scu, const char* aet, uint16_t port, const char* meta) {
    FillRemote(m_cfg, aet, port, 0x8000);
    // The buffer is 128 bytes larger than the 0x8000 given to FillRemote.
    scu.UseOwnPDUBuffer(0x8000 + 128);
    scu.SetConfig(&m_cfg);
    if (!(scu.InitAssocParam(&m_cfg) == DCM_NORMAL)) return false;
    scu.AddPresentationContexts(meta);
    scu.AddPresentationContexts(DcmPrintSCU::kPrinterClass);
    // Presentation LUT is not part of the print meta classes, so it needs a context of its own;
    // the dcmprscp test checks that it was accepted.
    scu.AddPresentationContexts("1.2.840.10008.5.1.1.23");
    return scu.Associate() == DCM_NORMAL;
  }
  TempRoot m_root;
  // A member because the SCU is given its address. Base members are destroyed after those of a
  // derived fixture, so it also outlives the SCU kept in PrintPeerTest.
  DcmConfigParam m_cfg;
};

// ------------------------------------------------------------- records

TEST(PrintRecords, SessionsCarryTheirOwnUIDAndCopiesKeepOnlySettings) {
  dicomtest::InstallPlatform();
  DcmPrintSessionParam first, second;
  EXPECT_STRNE(first.m_filmSessionUID, second.m_filmSessionUID);
  EXPECT_GT(std::strlen(first.m_filmSessionUID), 0u);
  first.m_imageDisplayFormat = "STANDARD\\2,3";
  first.m_printLevel = 1;
  // AddFilmBox returns the record it took over, so the test can go on filling it; the session
  // releases it later.
  DcmFilmBoxParam* box = first.AddFilmBox(new DcmFilmBoxParam());
  for (int i = 0; i < 3; ++i) box->AddImageBox(new DcmImageBoxParam("MONOCHROME2"));
  first.AddFilmBox(new DcmFilmBoxParam());
  EXPECT_EQ(first.m_filmBoxCount, 2);
  EXPECT_STRNE(box->m_filmBoxUID, first.m_filmBoxes.Last()->record->m_filmBoxUID);

  DcmPrintSessionParam job;
  job.AddFilmBox(new DcmFilmBoxParam());
  // Assignment takes over the settings and the session UID but leaves the film boxes on both sides
  // alone. Copying the list's pointers would have two sessions release the same records.
  job = first;
  EXPECT_STREQ(job.m_filmSessionUID, first.m_filmSessionUID);
  EXPECT_EQ(job.m_imageDisplayFormat, "STANDARD\\2,3");
  EXPECT_EQ(job.m_printLevel, 1);
  EXPECT_EQ(job.m_filmBoxes.Count(), 1);  // its own, not the first's
  DcmPrintSessionParam& same = job;  // assignment to itself, through another name
  job = same;
  // An assignment that emptied its target first would lose the box here.
  EXPECT_EQ(job.m_filmBoxes.Count(), 1);
  DcmPrintSessionParam copy(first);
  EXPECT_STREQ(copy.m_filmSessionUID, first.m_filmSessionUID);
  // A copy has no boxes of its own to keep, so its list starts empty.
  EXPECT_EQ(copy.m_filmBoxes.Count(), 0);
  // Destruction releases every film box and image box once (the leak and
  // double-free checks of the sanitizer build see to that).
}

// Index -1 marks a box without an image, since 0 is already a valid index.
TEST(PrintRecords, ImageBoxesStartWithoutImage) {
  DcmImageBoxParam box("RGB");
  EXPECT_FALSE(box.HasImage());
  EXPECT_EQ(box.m_imageIndex, -1);
  EXPECT_EQ(box.img_info.photometric, "RGB");
  EXPECT_EQ(box.m_transferSyntaxUID, "1.2.840.10008.1.2");
  PrintImages images;
  box.SetImage(&images, 0);
  EXPECT_TRUE(box.HasImage());
}

// A film box N-CREATE response data set built item by item.
struct FilmBoxAnswer {
  const char* format = "STANDARD\\1,2";
  const char* sessionClass = "1.2.840.10008.5.1.1.1";
  const char* sessionUID = "1.2.3.4";
  bool sessionSequence = true;
  bool boxSequence = true;
  std::vector<std::pair<const char*, const char*>> boxes = {{"1.2.840.10008.5.1.1.4", "1.2.3.4.1"},
                                                            {"1.2.840.10008.5.1.1.4", "1.2.3.4.2"}};
  // Writes the display format, the reference to the film session (2010,0500) and the list of image
  // boxes (2010,0510), the parts that ReadFilmBoxResponse is tested on.
  std::unique_ptr<DcmDataset> Build() const {
    auto ds = std::make_unique<DcmDataset>();
    ds->PutString(0x2010, 0x0010, format);
    if (sessionSequence) {
      auto* seq = new DcmSequenceOfItems(DcmTag(0x2010, 0x0500, EVR_SQ), 0);
      auto* item = new DcmItem();
      if (sessionClass) item->PutString(0x0008, 0x1150, sessionClass);
      if (sessionUID) item->PutString(0x0008, 0x1155, sessionUID);
      seq->Append(item);
      ds->Insert(seq, true);
    }
    // A sequence that is missing and one without items are different answers; the flag makes the
    // first, an empty boxes vector the second.
    if (boxSequence) {
      auto* seq = new DcmSequenceOfItems(DcmTag(0x2010, 0x0510, EVR_SQ), 0);
      for (const auto& b : boxes) {
        auto* item = new DcmItem();
        if (b.first) item->PutString(0x0008, 0x1150, b.first);
        if (b.second) item->PutString(0x0008, 0x1155, b.second);
        seq->Append(item);
      }
      ds->Insert(seq, true);
    }
    return ds;
  }
};

// Feeds answers straight to the static ReadFilmBoxResponse, so no association is needed. The film
// session reference may be missing, but if present it must name the right instance.
TEST(PrintResponses, FilmBoxAnswersAreCheckedBeforeAnyImageIsSent) {
  dicomtest::InstallPlatform();
  struct Case {
    const char* what;
    FilmBoxAnswer answer;
    const DcmStatus* want;
    // Number of image box UIDs expected; looked at only when want is a good status.
    size_t uids;
  };
  std::vector<Case> cases;
  cases.push_back({"well formed", FilmBoxAnswer(), &DCM_NORMAL, 2});
  FilmBoxAnswer a;
  a.format = "STANDARD\\2,2";
  cases.push_back({"other display format", a, &DCM_ERR_PRINT_SOP_CLASS_MISMATCH, 0});
  // Starts again from the correct answer, so that faults of earlier cases do not add up.
  a = FilmBoxAnswer();
  a.sessionUID = "1.2.3.5";
  cases.push_back({"other film session", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  a = FilmBoxAnswer();
  a.sessionUID = nullptr;
  cases.push_back({"film session without instance", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  a = FilmBoxAnswer();
  a.sessionSequence = false;
  cases.push_back({"no film session reference", a, &DCM_NORMAL, 2});
  a = FilmBoxAnswer();
  a.boxSequence = false;
  cases.push_back({"no image box sequence", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  a = FilmBoxAnswer();
  a.boxes.clear();
  cases.push_back({"empty image box sequence", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  a = FilmBoxAnswer();
  // A missing class makes the reader pass over the item, while a missing instance, two cases on,
  // refuses the whole answer. One UID is therefore left here.
  a.boxes = {{nullptr, "1.2.3.4.9"}, {"1.2.840.10008.5.1.1.4", "1.2.3.4.2"}};
  cases.push_back({"item without class passed over", a, &DCM_NORMAL, 1});
  a = FilmBoxAnswer();
  a.boxes = {{"1.2.840.10008.5.1.1.4", nullptr}};
  cases.push_back({"item without instance", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  a = FilmBoxAnswer();
  // This is the colour image box class, while the call below asks for MONOCHROME2.
  a.boxes = {{"1.2.840.10008.5.1.1.4.1", "1.2.3.4.1"}};
  cases.push_back({"colour box for grayscale", a, &DCM_ERR_ILLEGAL_PARAMETER, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<DcmDataset> ds = c.answer.Build();
    DcmPrintList<std::string> uids;
    // An old entry must be gone afterwards: if the reader merely appended, the first case would
    // count 3 UIDs instead of 2.
    uids.Append(new std::string("stale"));
    EXPECT_EQ(DcmPrintSCU::ReadFilmBoxResponse(*ds, "STANDARD\\1,2", "1.2.3.4", "MONOCHROME2", uids), *c.want);
    if (c.want->IsGood()) {
      ASSERT_EQ(static_cast<size_t>(uids.Count()), c.uids);
      // The second box comes last in each accepted case, which shows that the order of the answer
      // is kept; images are assigned to positions by that order.
      EXPECT_EQ(*uids.Last()->record, "1.2.3.4.2");
    }
  }
  // A photometric setting the SCU does not know prints nothing.
  std::unique_ptr<DcmDataset> ds = FilmBoxAnswer().Build();
  DcmPrintList<std::string> uids;
  EXPECT_EQ(DcmPrintSCU::ReadFilmBoxResponse(*ds, "STANDARD\\1,2", "1.2.3.4", "PALETTE COLOR", uids),
            DCM_ERR_ILLEGAL_PARAMETER);
}

TEST(PrintResponses, GrayscaleItemsRefuseWhatTheyCannotState) {
  dicomtest::InstallPlatform();
  DcmPrintSCU scu;
  // The info record only points at this vector, which therefore has to live as long as the calls.
  std::vector<uint8_t> frame = {1, 2, 3, 4, 5, 6, 7, 8};
  DcmPrintImageInfo info;
  info.rows = 1;
  info.columns = 2;
  info.bitsAllocated = info.bitsStored = 8;
  info.highBit = 7;
  info.buffer = frame.data();
  info.m_nBufLen = 8;
  // One row of 2 pixels with 4 samples is 8 bytes and matches the buffer length, so the sample
  // count alone is the reason for the refusal.
  info.samplesPerPixel = 4;  // neither one sample nor RGB
  uint64_t asserts = DcmAssertCount();
  EXPECT_EQ(scu.BuildGrayscaleImageSequence(info), nullptr);
  // The refusal is also reported through exactly one assertion, counted as a difference because
  // the counter covers the whole process.
  EXPECT_EQ(DcmAssertCount(), asserts + 1);
  info.samplesPerPixel = 3;
  info.bitsAllocated = 16;  // luminance is only made of one-byte samples
  info.m_nBufLen = 6;
  EXPECT_EQ(scu.BuildGrayscaleImageSequence(info), nullptr);
  EXPECT_EQ(scu.BuildColorImageSequence(info), nullptr);
  info.bitsAllocated = 8;
  info.samplesPerPixel = 1;
  info.buffer = nullptr;  // no pixels were loaded
  EXPECT_EQ(scu.BuildGrayscaleImageSequence(info), nullptr);
}

// ------------------------------------------------------------ dcmprscp

class DcmprscpTest : public PrintFixture {
 protected:
  // Writes a printer configuration and starts dcmprscp with it. When the tools are missing, the
  // skip leaves before anything is created, so m_peer stays null.
  void SetUp() override {
    PrintFixture::SetUp();
    if (!dicomtest::ToolAvailable("dcmprscp") || !dicomtest::ToolAvailable("dcmdump"))
      GTEST_SKIP() << "DCMTK's tools are not installed";
    // The folder D under the temporary root is what the library sees as drive D:, so Stored reads
    // the same folder as D:\prdb. Renaming one path means renaming the other.
    m_db = m_root.Path() + "/D/prdb";
    mkdir((m_root.Path() + "/D").c_str(), 0700);
    mkdir(m_db.c_str(), 0700);
    m_port = FreePort();
    std::string cfg = m_root.Path() + "/printer.cfg";
    std::ofstream out(cfg);
    // What the printer accepts is fixed here. Settings picks values from these lists, and the
    // refusal cases use a display format, film size and medium that are not in them.
    out << "[[GENERAL]]\n[DATABASE]\nDirectory = " << m_db << "\n"
        << "[[COMMUNICATION]]\n[PRINTSCP]\nAetitle = PRINTSCP\nDescription = test printer\n"
        << "Hostname = localhost\nPort = " << m_port << "\nType = LOCALPRINTER\n"
        << "DisplayFormat = 1,1\\1,2\\2,2\\2,3\nFilmSizeID = 8INX10IN\\14INX17IN\n"
        << "MagnificationType = REPLICATE\\BILINEAR\\NONE\nMaxDensity = 320\nMinDensity = 20\n"
        << "MediumType = PAPER\\CLEAR FILM\nFilmDestination = MAGAZINE\\PROCESSOR\n"
        << "BorderDensity = BLACK\\WHITE\nEmptyImageDensity = BLACK\\WHITE\nMaxPDU = 32768\n"
        << "Supports12Bit = true\nSupportsTrim = true\nConfiguration_1 = HALCYRA\n"
        << "PresentationLUTMatchRequired = false\n";
    // Closed before the peer starts, because buffered text would not yet be in the file dcmprscp
    // reads.
    out.close();
    m_peer = std::make_unique<Peer>(std::vector<std::string>{"dcmprscp", "-c", cfg, "-p", "PRINTSCP"}, m_port);
    ASSERT_TRUE(m_peer->Ready());
  }
  void Settings(DcmPrintSessionParam& s) {
    s.m_filmSizeID = "8INX10IN";
    s.m_magnificationType = "REPLICATE";
    s.m_maxDensity = 320;
    s.m_minDensity = 20;
    s.m_mediumType = "PAPER";
    s.m_numberOfCopies = 1;
    s.m_filmSessionLabel = "HALCYRA TEST";
  }
  // The objects dcmprscp stored, by SOP class: hardcopy grayscale images
  // and stored print objects.
  void Stored(std::vector<std::string>& hardcopies, std::vector<std::string>& storedPrints) {
    // Goes through the whole database folder and passes over what does not read as DICOM. It finds
    // the objects of earlier runs as well, so a test with several runs must sort those out itself.
    for (const std::string& name : ListFolder(m_db)) {
      std::unique_ptr<DcmFile> f(dicomtest::ReadFile("D:\\prdb\\" + name));
      if (!f) continue;
      std::string cls;
      f->GetDataset()->FindString(0x0008, 0x0016, cls);
      if (cls == "1.2.840.10008.5.1.1.29") hardcopies.push_back(m_db + "/" + name);
      if (cls == "1.2.840.10008.5.1.1.27") storedPrints.push_back(m_db + "/" + name);
    }
  }
  std::string m_db;
  uint16_t m_port = 0;
  std::unique_ptr<Peer> m_peer;
};

// Prints the same five images twice against one printer, first with film box level 0, then with
// session level 1. Four positions per film give a full film and one with a single image.
TEST_F(DcmprscpTest, FilmsOfGrayAndColourImagesAreStoredWithOurPixels) {
  std::set<std::string> seen;
  for (int16_t level : {0, 1}) {
    SCOPED_TRACE(level);
    PrintImages images;
    // Two of the images have 15 pixels, an odd length that needs padding, and one is in colour and
    // must reach the grayscale printer as luminance.
    images.pictures = {Gray(4, 6, 1), Gray(3, 5, 60), Colour(1, 2, {10, 20, 30, 200, 100, 50}), Gray(2, 2, 9),
                       Gray(5, 3, 100)};
    auto session = Session(images, "STANDARD\\2,2", 4);
    Settings(*session);
    session->m_printLevel = level;
    if (level == 1) session->m_magnificationType.clear();  // the printer's default then
    DcmPrintSCU scu;
    Progress progress;
    ASSERT_TRUE(Connect(scu, "PRINTSCP", m_port, DcmPrintSCU::kGrayscaleMetaClass));
    scu.SetPrintParam(session.get());
    scu.SetProgressNotify(&progress);
    EXPECT_EQ(scu.DIMSE_printUser("1.2.840.10008.1.2"), DCM_NORMAL);
    EXPECT_EQ(scu.Release(), DCM_NORMAL);
    // The shares of all steps have to add up to 100 percent; the tolerance covers the rounding of
    // the divided image shares.
    EXPECT_NEAR(progress.total, 100.0, 1e-6);
    // Counts the images over both films, not those of the last one.
    EXPECT_EQ(session->m_filmBoxes.First()->record->m_imageBoxCounter, 5u);
    std::string status, patient;
    EXPECT_TRUE(scu.GetResultDataset()->FindString(0x2110, 0x0010, status));
    EXPECT_EQ(status, "NORMAL");
    EXPECT_TRUE(scu.GetResultDataset()->FindString(0x0010, 0x0020, patient));
    EXPECT_NE(session->m_acceptedPrintSOPs & DcmFrmDataStruct::DcmPrintServiceParam::PRINT_SOP_PRESENTATION_LUT, 0);

    std::vector<std::string> hardcopies, storedPrints;
    Stored(hardcopies, storedPrints);
    // One hardcopy per image, one stored print per film box, for this run.
    std::vector<std::string> fresh;
    // The database keeps the objects of the first run, so names already seen are left out before
    // counting.
    for (const std::string& h : hardcopies)
      if (!seen.count(h)) fresh.push_back(h);
    size_t prints = 0;
    for (const std::string& sp : storedPrints) prints += seen.count(sp) ? 0 : 1;
    seen.insert(hardcopies.begin(), hardcopies.end());
    seen.insert(storedPrints.begin(), storedPrints.end());
    ASSERT_EQ(fresh.size(), 5u);
    EXPECT_EQ(prints, 2u);
    // (10,20,30) -> 18 and (200,100,50) -> 124 as luminance bytes.
    std::vector<std::string> want = {AsText(images.pictures[0].pixels), AsText(images.pictures[1].pixels),
                                     std::string("\x12\x7C", 2), AsText(images.pictures[3].pixels),
                                     AsText(images.pictures[4].pixels)};
    std::vector<std::string> got;
    for (const std::string& h : fresh) {
      std::string px = PixelsByDcmdump(h, m_root.Path() + "/raw");
      // Odd values are stored with their padding byte.
      if (px.size() % 2 == 0 && !px.empty() && px.back() == '\0') {
        bool odd = false;
        for (const std::string& w : want) odd |= w.size() == px.size() - 1 && px.compare(0, w.size(), w) == 0;
        if (odd) px.pop_back();
      }
      got.push_back(px);
    }
    // File names do not follow the print order, so both lists are sorted and compared as sets of
    // images; order is checked in the print peer tests.
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
  }
}

// Each case changes one setting to a value the printer does not list, and uses a new association
// to the same dcmprscp, which must therefore survive the aborts.
TEST_F(DcmprscpTest, RefusalsOfThePrinterEndTheRunAsErrors) {
  struct Case {
    const char* what;
    const char* format;
    const char* filmSize;
    const char* medium;
  } cases[] = {
      {"display format the printer lacks", "STANDARD\\7,7", "8INX10IN", "PAPER"},
      {"film size the printer lacks", "STANDARD\\1,1", "99INX99IN", "PAPER"},
      {"medium the printer lacks", "STANDARD\\1,1", "8INX10IN", "GLASS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintImages images;
    images.pictures = {Gray(4, 4, 3)};
    auto session = Session(images, c.format, 1);
    Settings(*session);
    session->m_filmSizeID = c.filmSize;
    session->m_mediumType = c.medium;
    DcmPrintSCU scu;
    ASSERT_TRUE(Connect(scu, "PRINTSCP", m_port, DcmPrintSCU::kGrayscaleMetaClass));
    scu.SetPrintParam(session.get());
    const DcmStatus& s = scu.DIMSE_printUser("1.2.840.10008.1.2");
    EXPECT_TRUE(s.IsError());
    // The error has to stay readable from the SCU after the call, not just in its return value.
    EXPECT_TRUE(scu.GetStatus().IsError());
    scu.Abort();
  }
  std::vector<std::string> hardcopies, storedPrints;
  Stored(hardcopies, storedPrints);
  // Checked once at the end, since the database collects what any of the three jobs might have
  // left.
  EXPECT_TRUE(hardcopies.empty());
}

// ---------------------------------------------------------- print peer

struct PeerLine {
  // One line of the peer's log, split at white space. Fields missing at the end of a line stay
  // empty. For EVENT-RSP lines the third and fourth columns hold the status and the event type
  // instead of UIDs.
  std::string what;
  int messageID = 0;
  std::string sopClass;
  std::string instance;
  std::string status;
};

class PrintPeerTest : public PrintFixture {
 protected:
  // Starts the scripted peer; mode selects how it answers. A test that starts a second peer passes
  // another sub folder, because log and request files are read from there and would otherwise mix.
  void Start(const char* mode, const std::string& sub = "peer") {
    m_sub = sub;
#ifndef HAL_PRINT_PEER
    (void)mode;
    GTEST_SKIP() << "DCMTK's library is not installed";
#else
    m_folder = m_root.Path() + "/D/" + sub;
    mkdir((m_root.Path() + "/D").c_str(), 0700);
    mkdir(m_folder.c_str(), 0700);
    m_port = FreePort();
    m_peer = std::make_unique<Peer>(std::vector<std::string>{HAL_PRINT_PEER, std::to_string(m_port), "PRINTER",
                                                              m_folder, mode},
                                    m_port);
    ASSERT_TRUE(m_peer->Ready());
#endif
  }
  // Runs a whole job; the peer's log afterwards.
  const DcmStatus& Run(DcmPrintSessionParam& session, Progress* progress = nullptr,
                       const char* meta = DcmPrintSCU::kGrayscaleMetaClass) {
    // Kept as a member so that a test can still ask for the status and the result data set after
    // the run. The next Run replaces it.
    m_scu = std::make_unique<DcmPrintSCU>();
    EXPECT_TRUE(Connect(*m_scu, "PRINTER", m_port, meta));
    m_scu->SetPrintParam(&session);
    if (progress) m_scu->SetProgressNotify(progress);
    const DcmStatus& s = m_scu->DIMSE_printUser("1.2.840.10008.1.2");
    // A warning still means a finished run, so it ends with a normal release; any other status
    // aborts the association.
    if (s.IsGood() || s.IsWarning()) m_scu->Release();
    else m_scu->Abort();
    return s;
  }
  std::vector<PeerLine> Log() {
    std::vector<PeerLine> out;
    std::ifstream in(m_folder + "/log");
    std::string line;
    while (std::getline(in, line)) {
      PeerLine l;
      std::istringstream(line) >> l.what >> l.messageID >> l.sopClass >> l.instance >> l.status;
      out.push_back(l);
    }
    return out;
  }
  // Joins the first column of the log with blanks, so a whole run can be compared with a single
  // string, order included.
  std::string Commands() {
    std::string s;
    for (const PeerLine& l : Log()) s += (s.empty() ? "" : " ") + l.what;
    return s;
  }
  std::unique_ptr<DcmFile> Request(const std::string& name) {
    return std::unique_ptr<DcmFile>(dicomtest::ReadFile("D:\\" + m_sub + "\\" + name));
  }
  // Reads the Image Box Position from the request of the given N-SET, counted from 1. A missing
  // file or element gives 0, which no expected position equals.
  uint16_t ImagePosition(int nset) {
    std::unique_ptr<DcmFile> f = Request("nset-" + std::to_string(nset) + ".dcm");
    uint16_t v = 0;
    if (f) f->GetDataset()->FindUint16(0x2020, 0x0010, v);
    return v;
  }
  std::string m_sub;
  std::string m_folder;
  uint16_t m_port = 0;
  std::unique_ptr<Peer> m_peer;
  std::unique_ptr<DcmPrintSCU> m_scu;
};

// Follows a film box level job through: printer status, session, then per film a film box, its
// images, the print and the delete, and at last the session's delete.
TEST_F(PrintPeerTest, SevenImagesOnFourPositionsMakeTwoFilmsInOrder) {
  Start("ok");
  PrintImages images;
  for (int i = 0; i < 7; ++i) images.pictures.push_back(Gray(2, 3, static_cast<uint8_t>(i * 10)));
  auto session = Session(images, "STANDARD\\2,2", 4);
  Progress progress;
  EXPECT_EQ(Run(*session, &progress), DCM_NORMAL);
  EXPECT_EQ(Commands(),
            "N-GET N-CREATE N-CREATE N-SET N-SET N-SET N-SET N-ACTION N-DELETE "
            "N-CREATE N-SET N-SET N-SET N-ACTION N-DELETE N-DELETE");
  std::vector<PeerLine> log = Log();
  // The 16 requests must carry the IDs 1 to 16 without a gap, across both films.
  for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i].messageID, static_cast<int>(i + 1));
  EXPECT_EQ(log[1].sopClass, DcmPrintSCU::kFilmSessionClass);
  EXPECT_EQ(log.back().sopClass, DcmPrintSCU::kFilmSessionClass);
  EXPECT_EQ(log.back().instance, session->m_filmSessionUID);
  // Entry 8 is the N-DELETE after the first print; entry 9 creates the second film box.
  EXPECT_EQ(log[8].sopClass, DcmPrintSCU::kFilmBoxClass);
  EXPECT_NE(log[2].instance, log[9].instance);  // a new film box UID each time
  // The position starts again at 1 on the second film.
  const uint16_t positions[] = {1, 2, 3, 4, 1, 2, 3};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(ImagePosition(i + 1), positions[i]) << i;
  EXPECT_NEAR(progress.total, 100.0, 1e-6);

  // The film box asked for names the session it belongs to.
  std::unique_ptr<DcmFile> fb = Request("filmbox-2.dcm");
  ASSERT_TRUE(fb);
  std::string format;
  fb->GetDataset()->FindString(0x2010, 0x0010, format);
  EXPECT_EQ(format, "STANDARD\\2,2");
  auto* ref = dynamic_cast<DcmSequenceOfItems*>(fb->GetDataset()->FindElement(0x2010, 0x0500));
  ASSERT_TRUE(ref && ref->Card() == 1);
  std::string uid;
  ref->GetItem(0)->FindString(0x0008, 0x1155, uid);
  EXPECT_EQ(uid, session->m_filmSessionUID);

  // The grayscale item carries the image's bytes as they are.
  std::unique_ptr<DcmFile> set = Request("nset-6.dcm");
  ASSERT_TRUE(set);
  auto* seq = dynamic_cast<DcmSequenceOfItems*>(set->GetDataset()->FindElement(0x2020, 0x0110));
  ASSERT_TRUE(seq && seq->Card() == 1);
  // The sixth N-SET carries picture 5, the second image on film two. Its 6 bytes are an even
  // length, so no padding comes into the comparison.
  EXPECT_EQ(PixelsByDcmdump(m_folder + "/nset-6.dcm", m_root.Path() + "/raw"), AsText(images.pictures[5].pixels));
}

// With print level 1 the films are filled one after the other and printed by a single N-ACTION at
// the end. No film box is deleted between the films, since the session still has to print it.
TEST_F(PrintPeerTest, SessionLevelPrintingActsOnTheSessionOnly) {
  Start("ok");
  PrintImages images;
  for (int i = 0; i < 5; ++i) images.pictures.push_back(Gray(2, 2, static_cast<uint8_t>(i)));
  auto session = Session(images, "STANDARD\\2,2", 4);
  session->m_printLevel = 1;
  EXPECT_EQ(Run(*session), DCM_NORMAL);
  EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-SET N-SET N-SET N-SET N-CREATE N-SET N-ACTION N-DELETE");
  EXPECT_EQ(Log()[9].sopClass, DcmPrintSCU::kFilmSessionClass);
}

TEST_F(PrintPeerTest, ColourImagesTravelPlanarInColourImageBoxes) {
  Start("color");
  PrintImages images;
  // The grey picture comes second to show that a colour job stops at it, after a proper first
  // image.
  images.pictures = {Colour(1, 2, {1, 2, 3, 4, 5, 6}), Gray(2, 2, 0)};
  auto session = Session(images, "STANDARD\\1,2", 2, "RGB");
  // The second image cannot be printed in colour: the film ends with it.
  EXPECT_EQ(Run(*session, nullptr, DcmPrintSCU::kColorMetaClass), DCM_ERR_ILLEGAL_PARAMETER);
  // The film is deleted without an N-ACTION, so the image that did arrive is not printed either.
  EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-SET N-DELETE N-DELETE");
  EXPECT_EQ(Log()[3].sopClass, DcmPrintSCU::kColorImageBoxClass);
  std::unique_ptr<DcmFile> set = Request("nset-1.dcm");
  ASSERT_TRUE(set);
  // Colour images travel in (2020,0111); the grayscale tests look in (2020,0110).
  auto* seq = dynamic_cast<DcmSequenceOfItems*>(set->GetDataset()->FindElement(0x2020, 0x0111));
  ASSERT_TRUE(seq && seq->Card() == 1);
  uint16_t planar = 0, samples = 0;
  std::string photometric;
  EXPECT_TRUE(seq->GetItem(0)->FindUint16(0x0028, 0x0006, planar));
  EXPECT_TRUE(seq->GetItem(0)->FindUint16(0x0028, 0x0002, samples));
  seq->GetItem(0)->FindString(0x0028, 0x0004, photometric);
  EXPECT_EQ(planar, 1);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(photometric, "RGB");
  // The pixels 1 2 3 and 4 5 6 become the planes 1 4, 2 5 and 3 6.
  EXPECT_EQ(PixelsByDcmdump(m_folder + "/nset-1.dcm", m_root.Path() + "/raw"), std::string("\1\4\2\5\3\6", 6));
}

TEST_F(PrintPeerTest, FaultyFilmBoxAnswersEndTheRunAfterCleaningUp) {
  struct Case {
    const char* mode;
    const DcmStatus* want;
  } cases[] = {
      {"no-image-boxes", &DCM_ERR_ILLEGAL_PARAMETER},
      {"no-dataset", &DCM_ERR_ILLEGAL_PARAMETER},
      {"idf-mismatch", &DCM_ERR_PRINT_SOP_CLASS_MISMATCH},
      {"wrong-box-class", &DCM_ERR_ILLEGAL_PARAMETER},
      {"long-uid", &DCM_ERR_ILLEGAL_PARAMETER},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // The old peer is stopped first, then a new one gets the mode as its folder name, so each log
    // begins empty.
    m_peer.reset();
    Start(c.mode, c.mode);
    PrintImages images;
    images.pictures = {Gray(2, 2, 1), Gray(2, 2, 2)};
    auto session = Session(images, "STANDARD\\1,2", 2);
    // The wanted status differs by mode: a changed display format has its own error, the other
    // faults count as illegal parameters.
    EXPECT_EQ(Run(*session), *c.want);
    EXPECT_EQ(m_scu->GetStatus(), *c.want);
    // Nothing is set; the film box and the session are deleted.
    EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-DELETE N-DELETE");
    std::vector<PeerLine> log = Log();
    ASSERT_EQ(log.size(), 5u);
    // The film box goes before the session that contains it.
    EXPECT_EQ(log[3].sopClass, DcmPrintSCU::kFilmBoxClass);
    EXPECT_EQ(log[4].sopClass, DcmPrintSCU::kFilmSessionClass);
  }
}

TEST_F(PrintPeerTest, RefusedRequestsAndStrayAnswersAreErrors) {
  {
    SCOPED_TRACE("session refused");
    Start("session-refused");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    auto session = Session(images, "STANDARD\\1,1", 1);
    const DcmStatus& s = Run(*session);
    EXPECT_TRUE(s.IsError());
    // Nothing was created, so there is nothing to delete and the log ends with the refused
    // request.
    EXPECT_EQ(Commands(), "N-GET N-CREATE");
  }
  {
    SCOPED_TRACE("answer to another message");
    m_peer.reset();
    Start("wrong-response-id", "wrong-response-id");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    auto session = Session(images, "STANDARD\\1,1", 1);
    // An answer that names another message ID must not be taken as the answer to the request just
    // sent.
    EXPECT_EQ(Run(*session), DCM_ERR_INVALID_VALUE);
  }
}

TEST_F(PrintPeerTest, FailedImageBoxKeepsTheCommentAndDeletesWhatWasMade) {
  Start("nset-failure");
  PrintImages images;
  images.pictures = {Gray(2, 2, 1), Gray(2, 2, 2), Gray(2, 2, 3)};
  auto session = Session(images, "STANDARD\\2,2", 4);
  Progress progress;
  // The peer's failure code comes back as the matching status, although two deletes follow it;
  // cleaning up must not overwrite the first error.
  EXPECT_EQ(Run(*session, &progress), DCM_PRINT_FAILURE_C603);
  // The notifier hears of the comment while the run goes on.
  EXPECT_EQ(progress.comments, std::vector<std::string>{"Image larger than the image box"});
  // Two of three images are sent: the run ends at the failing N-SET, and no print is asked for.
  EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-SET N-SET N-DELETE N-DELETE");
}

// The peer sends an event report between an N-SET and its answer. The SCU has to answer it at once
// and then go on waiting for its own response.
TEST_F(PrintPeerTest, PrinterEventWhileWaitingIsAnsweredAndKept) {
  Start("event");
  PrintImages images;
  images.pictures = {Gray(2, 2, 1)};
  auto session = Session(images, "STANDARD\\1,1", 1);
  EXPECT_EQ(Run(*session), DCM_NORMAL);
  std::vector<PeerLine> log = Log();
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[3].what, "N-SET");
  EXPECT_EQ(log[4].what, "EVENT-RSP");
  // The answer repeats the ID the peer gave its event, outside the SCU's own numbering.
  EXPECT_EQ(log[4].messageID, 77);
  EXPECT_EQ(log[4].sopClass, "0000");  // the status
  EXPECT_EQ(log[4].instance, "2");     // the event type
  EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-SET EVENT-RSP N-ACTION N-DELETE N-DELETE");
  std::string info;
  // The event's information is merged into the result data set and is still there after the later
  // answers.
  EXPECT_TRUE(m_scu->GetResultDataset()->FindString(0x2110, 0x0020, info));
  EXPECT_EQ(info, "SUPPLY EMPTY");
}

TEST_F(PrintPeerTest, SkippedImagesLeaveTheirPositionAndOtherStudiesOpenAFilm) {
  Start("ok");
  PrintImages images;
  Picture multi = Gray(2, 2, 50);
  // More than one frame keeps an image off the film.
  multi.frames = "3";
  Picture sr = Gray(2, 2, 60);
  // A structured report has no picture to print, so it is skipped by its class.
  sr.sopClass = "1.2.840.10008.5.1.4.1.1.88.33";
  Picture other = Gray(2, 2, 70);
  other.study = "1.2.826.0.1.3680043.2.77.200";
  Picture none = Gray(2, 2, 80);
  none.study.clear();
  images.pictures = {Gray(2, 2, 1), multi, sr, Gray(2, 2, 2), other, none};
  auto session = Session(images, "STANDARD\\2,2", 4);
  Progress progress;
  EXPECT_EQ(Run(*session, &progress), DCM_NORMAL);
  // Film 1: images 0 and 3 at positions 1, 2. Film 2: image 4 alone (image 5
  // has no study). Film 3: image 5.
  EXPECT_EQ(Commands(),
            "N-GET N-CREATE N-CREATE N-SET N-SET N-ACTION N-DELETE N-CREATE N-SET N-ACTION N-DELETE "
            "N-CREATE N-SET N-ACTION N-DELETE N-DELETE");
  // Skipped images use up no position: picture 3 follows picture 0 at position 2 although two
  // others stood between them.
  const uint16_t positions[] = {1, 2, 1, 1};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(ImagePosition(i + 1), positions[i]) << i;
  EXPECT_EQ(PixelsByDcmdump(m_folder + "/nset-2.dcm", m_root.Path() + "/raw"), AsText(images.pictures[3].pixels));
  // Skipped images still add their share, or the total would stay below 100.
  EXPECT_NEAR(progress.total, 100.0, 1e-6);
}

// Images that cannot go on film are skipped; a job made only of them prints
// nothing, and that must not read as a success.
TEST_F(PrintPeerTest, AJobOfOnlySkippedImagesIsAnError) {
  Start("ok");
  PrintImages images;
  Picture multi = Gray(2, 2, 50);
  multi.frames = "3";
  Picture sr = Gray(2, 2, 60);
  sr.sopClass = "1.2.840.10008.5.1.4.1.1.88.33";
  // Six images are more than one film holds, so skipping is also tested past the four positions.
  images.pictures = {multi, sr, multi, multi, multi, multi};
  auto session = Session(images, "STANDARD\\2,2", 4);
  EXPECT_EQ(Run(*session, nullptr), DCM_ERR_PRINT_IMAGE_BOX);
  EXPECT_EQ(Commands().find("N-ACTION"), std::string::npos) << Commands();
}

// The notifier refuses after the second image. Pictures 2 and 3 are then not sent, and the film
// box and the session are deleted without an N-ACTION.
TEST_F(PrintPeerTest, StopAfterTheSecondImageDeletesTheFilmUnprinted) {
  Start("ok");
  PrintImages images;
  for (int i = 0; i < 4; ++i) images.pictures.push_back(Gray(2, 2, static_cast<uint8_t>(i)));
  auto session = Session(images, "STANDARD\\2,2", 4);
  Progress progress;
  progress.stopAfterImages = 2;
  EXPECT_EQ(Run(*session, &progress), DCM_ERR_USER_REJECTION);
  EXPECT_EQ(Commands(), "N-GET N-CREATE N-CREATE N-SET N-SET N-DELETE N-DELETE");
}

// Four faulty jobs run one after the other against the same peer, so its log covers all of them at
// the end.
TEST_F(PrintPeerTest, BadJobRecordsSendNothingHarmful) {
  Start("ok");
  {
    SCOPED_TRACE("unknown print level");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    auto session = Session(images, "STANDARD\\1,1", 1);
    session->m_printLevel = 7;
    EXPECT_EQ(Run(*session), DCM_ERR_ILLEGAL_CALL);
  }
  {
    SCOPED_TRACE("film box without positions");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    // With 0 positions no image could ever be placed, so the run must refuse the record rather
    // than look for a next film.
    auto session = Session(images, "STANDARD\\1,1", 0);
    EXPECT_EQ(Run(*session), DCM_ERR_ILLEGAL_PARAMETER);
  }
  {
    SCOPED_TRACE("frame shorter than the image");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    // The data set now announces 40 * 2 = 80 bytes while the frame still has 4; sending by the
    // announced size would read past the buffer.
    images.pictures[0].rows = 40;
    auto session = Session(images, "STANDARD\\1,1", 1);
    EXPECT_EQ(Run(*session), DCM_ERR_INVALID_VALUE);
  }
  {
    SCOPED_TRACE("no image data set");
    PrintImages images;
    images.pictures = {Gray(2, 2, 1)};
    auto session = Session(images, "STANDARD\\1,1", 1);
    // The job has a single image, so index 9 makes GetImageDataset answer null.
    session->m_filmBoxes.First()->record->m_imageBoxes->First()->record->SetImage(&images, 9);
    EXPECT_EQ(Run(*session), DCM_ERR_ILLEGAL_CALL);
  }
  // Each refused job left nothing on the printer.
  std::string commands = Commands();
  // Looks for N-SET alone: a job may have got as far as creating and deleting its session before
  // the fault was noticed.
  EXPECT_EQ(commands.find("N-SET"), std::string::npos) << commands;
}

}  // namespace
