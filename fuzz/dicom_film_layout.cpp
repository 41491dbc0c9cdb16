// An image display format text as a print configuration may hold it, handed
// to the film box builder: a known layout must give exactly its positions
// and one image box per image, anything else an empty film box.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"

namespace {
class NoImages : public DcmShareData {
 public:
  int32_t GetImageNum() override { return 0; }
  DcmDataset* GetImageDataset(int32_t) override { return nullptr; }
  bool GetImageFrame(int32_t, int32_t, uint8_t*&, uint32_t&, const TmpFileShareParam&) override { return false; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    MyDcmPALFactory::Install();
    DcmSetAssertHandler([](const char*, const char*, int) {});
    return true;
  }();
  (void)ready;
  if (size < 1 || size > 4096) return 0;
  int32_t images = data[0] % 8;
  NoImages provider;
  DcmPrintSessionParam session;
  session.m_imageDisplayFormat.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  session.m_imageDisplayFormat.shrink_to_fit();
  bool built = BuildFilmBox(&session, &provider, images, "1.2.840.10008.1.2");
  DcmFilmBoxParam* box = session.m_filmBoxes.First() ? session.m_filmBoxes.First()->record : nullptr;
  if (!box || session.m_filmBoxCount != 1) std::abort();
  int32_t boxes = box->GetImageBoxList()->Count();
  if (built ? (box->m_imagePositions < 1 || box->m_imagePositions > 80 || boxes != images)
            : (box->m_imagePositions != 0 || boxes != 0))
    std::abort();
  if (built != (FilmBoxPositions(session.m_imageDisplayFormat) > 0)) std::abort();
  return 0;
}
