#pragma once
// Collects the saved images printed one by one on the default DICOM print
// servers until a film is full, so that one film carries as many images as
// its display format has boxes. A full film (or a partly filled one that is
// flushed) is printed on every print server of the first image, on a thread
// of its own, as a task of the background sender with a row per server
// (the task screen shows a refused film); the batch starts collecting the
// next film at once.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicomapp/src/HExchangeThreads.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmConfig.h"

class DcmDataset;
struct HDicomExamContext;
struct HDicomInstanceRequest;

class HDicomPrintBatch {
 public:
  static HDicomPrintBatch& GetPrintBatch();
  HDicomPrintBatch() = default;
  ~HDicomPrintBatch();
  HDicomPrintBatch(const HDicomPrintBatch&) = delete;
  HDicomPrintBatch& operator=(const HDicomPrintBatch&) = delete;

  // The boxes of one film of a display format "name\columns,rows": the
  // digits after the last backslash times those after the last comma. A
  // format that names no box count gives 1, so that every image still
  // gets a film of its own.
  static int32_t ImagesPerFilm(const std::string& displayFormat);

  // One saved image of the exam for the print servers (the others are
  // ignored); false, with nothing kept, when none is left or the image
  // cannot be made. A film whose display format lays out no box fails on
  // its printer's row when it is printed. The film is printed once it holds as many images as
  // the first print server's display format has boxes.
  bool AddImage(const HDicomExamContext& exam, const HDicomInstanceRequest& image,
                const DcmFrmDataStruct::DcmLocalConfig& local,
                const std::vector<DcmFrmDataStruct::DcmRemoteConfig>& servers);
  // Prints a partly filled film; nothing when it holds no image.
  void Flush();
  // Images waiting for their film.
  int32_t PendingImages();
  // Waits until every film handed to the printers has been sent (each
  // exchange is bounded by its server's time-out).
  void WaitForFilms();
  // Films printed on at least one server since the start.
  int32_t PrintedFilms() const { return m_printed.load(); }

 private:
  struct Film {
    DcmFrmDataStruct::DcmLocalConfig local;
    std::vector<DcmFrmDataStruct::DcmRemoteConfig> servers;
    std::vector<std::unique_ptr<DcmDataset>> images;
  };
  // Hands the open film to a printing thread; called with the lock held.
  void CommitLocked();
  void PrintFilm(const Film& film);

  // One lock for adding and flushing: they come from the sender's thread
  // and from the application thread.
  std::mutex m_lock;
  std::shared_ptr<Film> m_open;
  int32_t m_imagesPerFilm = 0;
  std::atomic<int32_t> m_printed{0};
  // Last, so that the printing threads are joined before the rest goes.
  HExchangeThreads m_printing;
};

// A printer's page that leaves the colour kind or the display format unset
// prints in the print library's own default kind and layout: without them
// no film box can be made. Both print roads (the film being filled and a
// send's print part) take a printer so.
void FillUnsetPrintPage(DcmFrmDataStruct::DcmPrintServiceParam& page);

// Prints the images (single-frame, 8-bit) as films of the server's display
// format on one print server; true when the printer took every film, else
// why (when given) says what failed, as a task's row shows it.
bool PrintImagesOnServer(const std::vector<const DcmDataset*>& images, const DcmFrmDataStruct::DcmLocalConfig& local,
                         const DcmFrmDataStruct::DcmRemoteConfig& server, std::string* why = nullptr);
