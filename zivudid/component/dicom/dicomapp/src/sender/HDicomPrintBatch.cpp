/*
 * Collects images into films and prints each film on the configured printers in the background.
 * AddImage builds an instance, puts it on the open film and commits the film once its layout is
 * full; Flush commits one that is only partly filled. A committed film leaves m_open and is handed
 * to PrintFilm, which calls PrintImagesOnServer for each printer and reports each outcome as a row
 * of one print task. The open film and its capacity are shared between callers and change only
 * under m_lock.
 */
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomPrintBatch.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HBackgroundDicomSender.h"
#include "zivudid/component/dicom/dicomapp/src/sender/HDicomExamObjects.h"
#include "zivudid/framework/commontool/HTranslate.h"

using namespace DcmFrmDataStruct;

namespace {

constexpr uint32_t kPrintPdu = 0x4000;
constexpr const char* kPrintTransferSyntax = "1.2.840.10008.1.2";
constexpr const char* kPrintLutClass = "1.2.840.10008.5.1.1.23";

// The leading decimal digits of the text from pos; 0 when there are none
// (or too many to be a box count).
int32_t LeadingBoxCount(const std::string& text, size_t pos) {
  int32_t value = 0;
  for (size_t i = pos; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // A fifth digit makes the whole result 0: 9999 is still read, 12345 is not. This keeps the
    // product in ImagesPerFilm at or below 99980001, which fits an int32_t.
    if (i - pos >= 4) return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The images of one film, in memory: each data set's attributes (with an
// empty Pixel Data in place of the pixels) and its one frame.
class HFilmImages : public DcmShareData {
 public:
  // Only the pointers are copied, so the data sets must stay alive until the print call is over.
  explicit HFilmImages(const std::vector<const DcmDataset*>& images) : m_images(images) {}
  int32_t GetImageNum() override { return static_cast<int32_t>(m_images.size()); }
  DcmDataset* GetImageDataset(int32_t i) override {
    if (i < 0 || i >= GetImageNum()) return nullptr;
    auto* ds = new DcmDataset(*m_images[size_t(i)]);
    delete ds->Remove(DcmTag(0x7FE0, 0x0010));
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0), true);
    return ds;
  }
  bool GetImageFrame(int32_t i, int32_t frameIndex, uint8_t*& frame, uint32_t& length,
                     const TmpFileShareParam&) override {
    if (i < 0 || i >= GetImageNum() || frameIndex != 0) return false;
    DcmDataset& ds = const_cast<DcmDataset&>(*m_images[size_t(i)]);
    auto* pixel = dynamic_cast<DcmOtherByteOtherWord*>(ds.FindElement(0x7FE0, 0x0010));
    uint8_t* bytes = nullptr;
    uint16_t rows = 0, columns = 0, samples = 0, allocated = 0;
    if (!pixel || !pixel->GetUint8Array(bytes).IsGood() || !bytes || !ds.FindUint16(0x0028, 0x0010, rows) ||
        !ds.FindUint16(0x0028, 0x0011, columns) || !ds.FindUint16(0x0028, 0x0002, samples) ||
        !ds.FindUint16(0x0028, 0x0100, allocated) || allocated != 8)
      return false;
    // The 64-bit product cannot overflow; 480 x 640 x 3 gives 921600. The stored length may be
    // greater, as DICOM pads odd lengths to even, but not smaller, or memcpy would read past the
    // pixels.
    const uint64_t want = uint64_t(rows) * columns * samples;
    if (want == 0 || want > pixel->GetLengthField()) return false;
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    // A frame handed in is freed first, so it must be null or come from this same allocator.
    if (frame) mem->Free(frame);
    frame = static_cast<uint8_t*>(mem->Alloc(static_cast<uint32_t>(want)));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    if (!frame) return false;
    std::memcpy(frame, bytes, size_t(want));
    length = static_cast<uint32_t>(want);
    return true;
  }

 private:
  std::vector<const DcmDataset*> m_images;
};

bool IsPrintService(const DcmRemoteConfig& c) { return c.service.serviceType == PrintSCP; }

}  // namespace

void FillUnsetPrintPage(DcmPrintServiceParam& page) {
  const DcmPrintServiceParam defaults;
  // Only empty settings are filled, so a configured value stands and a second call changes
  // nothing.
  if (page.m_ConfigParam.photometricInterpretion.empty())
    page.m_ConfigParam.photometricInterpretion = defaults.m_ConfigParam.photometricInterpretion;
  if (page.m_imageDisplayFormat.empty()) page.m_imageDisplayFormat = defaults.m_imageDisplayFormat;
}

bool PrintImagesOnServer(const std::vector<const DcmDataset*>& images, const DcmLocalConfig& local,
                         const DcmRemoteConfig& server, std::string* why) {
  std::string unused;
  std::string& text = why ? *why : unused;
  // The general text is set first, so the early returns below already carry a reason; success
  // clears it.
  text = Translate("Failed");
  if (images.empty()) return false;
  DcmPrintSessionParam session;
  static_cast<DcmPrintServiceParam&>(session) = server.service.print;
  FillUnsetPrintPage(session);
  if (FilmBoxPositions(session.m_imageDisplayFormat) == 0) return false;
  HFilmImages films(images);
  if (!BuildFilmBox(&session, &films, films.GetImageNum(), kPrintTransferSyntax)) return false;

  DcmConfigParam cfg;
  cfg.m_local = local.associate;
  cfg.m_remote = server.associate;
  cfg.m_local.maxPDU = kPrintPdu;
  cfg.m_remote.maxPDU = kPrintPdu;
  cfg.m_timeout = static_cast<uint32_t>(server.service.timeoutSeconds > 0 ? server.service.timeoutSeconds : 15);
  cfg.m_RemoteServiceType = PrintSCP;
  DcmPrintSCU scu;
  scu.UseOwnPDUBuffer(kPrintPdu + 128);
  scu.SetConfig(&cfg);
  if (!(scu.InitAssocParam(&cfg) == DCM_NORMAL)) return false;
  // The comparison is exact: any value other than RGB is printed through the grayscale class.
  const bool colour = session.m_ConfigParam.photometricInterpretion == "RGB";
  scu.AddPresentationContexts(colour ? DcmPrintSCU::kColorMetaClass : DcmPrintSCU::kGrayscaleMetaClass);
  scu.AddPresentationContexts(DcmPrintSCU::kPrinterClass);
  scu.AddPresentationContexts(kPrintLutClass);
  const DcmStatus& associated = scu.Associate();
  if (!(associated == DCM_NORMAL)) {
    text = MakeJobErrorText(JobErrorRecord{associated.GetCode(), 0, ""});
    return false;
  }
  scu.SetPrintParam(&session);
  const DcmStatus& s = scu.DIMSE_printUser(kPrintTransferSyntax);
  // A warning counts as printed and ends in an orderly release; any other outcome ends in Abort.
  const bool taken = s.IsGood() || s.IsWarning();
  if (taken) {
    scu.Release();
    text.clear();
    return true;
  }
  // The printer answered and refused a step of the film.
  text = LibraryStatusText(s.GetCode());
  if (text.empty()) {
    char refused[64];
    std::snprintf(refused, sizeof(refused), "Print failed (DICOM error %u)", static_cast<unsigned>(s.GetCode()));
    text = refused;
  }
  scu.Abort();
  return false;
}

HDicomPrintBatch& HDicomPrintBatch::GetPrintBatch() {
  static HDicomPrintBatch batch;
  return batch;
}

HDicomPrintBatch::~HDicomPrintBatch() = default;

int32_t HDicomPrintBatch::ImagesPerFilm(const std::string& format) {
  // Searching from the end finds the last pair: STANDARD\2,3 gives 2 * 3 = 6 images. A format
  // without such a pair, or with a zero in it, gives 1, so the capacity is at least one image.
  const size_t slash = format.rfind('\\');
  const size_t comma = format.rfind(',');
  if (slash == std::string::npos || comma == std::string::npos || comma < slash) return 1;
  const int32_t columns = LeadingBoxCount(format, slash + 1);
  const int32_t rows = LeadingBoxCount(format, comma + 1);
  return columns > 0 && rows > 0 ? columns * rows : 1;
}

bool HDicomPrintBatch::AddImage(const HDicomExamContext& exam, const HDicomInstanceRequest& image,
                                const DcmLocalConfig& local, const std::vector<DcmRemoteConfig>& servers) {
  std::vector<DcmRemoteConfig> printers;
  std::copy_if(servers.begin(), servers.end(), std::back_inserter(printers), IsPrintService);
  if (printers.empty()) return false;
  for (DcmRemoteConfig& printer : printers) FillUnsetPrintPage(printer.service.print);
  std::string error;
  // The instance is made before the lock is taken, so this work does not hold up other callers.
  std::unique_ptr<DcmDataset> instance = HDicomExamObjects::MakeInstance(exam, image, error);
  if (!instance) return false;
  std::lock_guard<std::mutex> hold(m_lock);
  // The first image fixes the local settings, the printers and the capacity for the whole film; a
  // list given with a later image only has to contain a printer. The first printer's layout sets
  // the capacity for all of them.
  if (!m_open) {
    m_open = std::make_shared<Film>();
    m_open->local = local;
    m_open->servers = std::move(printers);
    m_imagesPerFilm = ImagesPerFilm(m_open->servers.front().service.print.m_imageDisplayFormat);
  }
  m_open->images.push_back(std::move(instance));
  // With a capacity of 6, the sixth image commits the film. True means that the image was
  // accepted, not that it was printed.
  if (static_cast<int32_t>(m_open->images.size()) >= m_imagesPerFilm) CommitLocked();
  return true;
}

void HDicomPrintBatch::Flush() {
  std::lock_guard<std::mutex> hold(m_lock);
  if (m_open && !m_open->images.empty()) CommitLocked();
  m_open.reset();
  m_imagesPerFilm = 0;
}

int32_t HDicomPrintBatch::PendingImages() {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_open ? static_cast<int32_t>(m_open->images.size()) : 0;
}

// The caller must hold m_lock, since the open film and its capacity are both reset here.
void HDicomPrintBatch::CommitLocked() {
  std::shared_ptr<Film> film = std::move(m_open);
  m_open.reset();
  m_imagesPerFilm = 0;
  // The lambda holds its own share of the film, which therefore lives until it is printed, while
  // the next AddImage opens a new one.
  m_printing.Start("HDicomPrintBatch", [this, film] { PrintFilm(*film); });
}

void HDicomPrintBatch::PrintFilm(const Film& film) {
  std::vector<const DcmDataset*> images;
  for (const auto& i : film.images) images.push_back(i.get());
  std::string patient;
  if (!images.empty()) images.front()->FindString(0x0010, 0x0020, patient);
  std::vector<std::string> printers;
  for (const DcmRemoteConfig& server : film.servers) printers.push_back(server.service.serviceName);
  HBackgroundDicomSender& tasks = HBackgroundDicomSender::GetInstance();
  const int32_t task = tasks.AddPrintTask(patient, printers);
  bool printed = false;
  // Each printer gets the film, even after another has taken it. Row i belongs to the i-th name
  // passed to AddPrintTask, so both lists must keep the same order.
  for (size_t i = 0; i < film.servers.size(); ++i) {
    std::string why;
    const bool taken = PrintImagesOnServer(images, film.local, film.servers[i], &why);
    tasks.EndPrintRow(task, i, taken, why);
    printed = taken || printed;
  }
  // A film counts once however many printers took it: two out of three still add 1.
  if (printed) ++m_printed;
}

void HDicomPrintBatch::WaitForFilms() {
  // The lock is held while joining, so AddImage, Flush and PendingImages wait until the films are
  // done. PrintFilm must therefore not take m_lock, or both sides would wait for ever. A film
  // still open is not printed by this call; Flush has to come first.
  std::lock_guard<std::mutex> hold(m_lock);
  m_printing.JoinAll();
}
