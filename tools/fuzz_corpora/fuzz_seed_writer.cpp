// Writes the seed inputs of the fuzz targets that the program's own writers
// make: files, records and whole DICOM conversations produced by the code the
// program writes them with, so that each target starts from real inputs.
// The peers' inputs (DCMTK, PIL, Debian's fonts) come from the script beside.
//
//   fuzz_seed_writer OUTDIR      writes OUTDIR/<target>/<name>
//
// The DICOM conversations are our SCUs talking to a small responder that
// answers every request with success; what each side sent is kept.
#include "zivudid/component/patient/annotation/HAnnotationFile.h"
#include "zivudid/component/patient/annotation/HAnnotationPresets.h"
#include "zivudid/component/patient/annotation/HBodyMark.h"
#include "zivudid/component/measure/HMeasGraphicsFile.h"
#include "zivudid/component/measure/calipers/HRulerFactory.h"
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzCaliperScreen.h"
#include "fuzz/FuzzMeasPool.h"
#include "fuzz/FuzzMetaStore.h"
#include "fuzz/FuzzPeer.h"
#include "fuzz/FuzzReportTemplates.h"
#include "zivudid/application/periapp/media/HAviFile.h"
#include "zivudid/framework/simulator/HImage.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPALFactory.h"
#include "zivudid/component/dicom/dicomapp/src/pal/MyDcmPixelCoder.h"
#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmDict.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmFile.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmIOBuffer.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmUID.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmCmdSet.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDataPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmPDU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmNet/DcmWire.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmFileService.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMPPSSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmMediaStorageManager.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintParam.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPrintSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmQRSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmSCU.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmWorkListSCU.h"
#include "zivudid/component/report/presets/HReportTemplatePresetServer.h"
#include "zivudid/peripheral/usb/ddk/CStDdiApi.h"
#include "zivudid/peripheral/usb/simprobe/HSimStorageDrive.h"
#include "zivudid/component/presetframework/HDataServerBase.h"
#include "zivudid/framework/Picture/others/src/Jpeg/HJpegLossless.h"
#include "zivudid/framework/commontool/pictures/HDBImageList.h"
#include "zivudid/framework/commontool/pictures/HImageFactories.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/component/imaging/image/HImgParaRecordBC.h"
#include "zivudid/component/imaging/image/HImgParaRecordDop.h"
#include "zivudid/component/imaging/image/HImgParaRecordM.h"
#include "zivudid/component/imaging/image/HImgParaRecordWV.h"
#include "zivudid/component/imaging/image/HUsRegion.h"
#include "zivudid/component/imaging/presets/HPunctureSpec.h"
#include "zivudid/component/patient/annotation/HBodyMarkDataExport.h"
#include "zivudid/component/presetframework/HPlainDataServer.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HHostPath.h"
#include "pal/HStepClock.h"
#include "zivudid/component/VolumeImaging/HVolumeRenderEngineAdapter.h"
#include "zivudid/peripheral/usb/simprobe/HSimVolumeProbe.h"

namespace {
// The still's measurements the layer would collect from these rulers.
std::vector<HMeasGraphicsFile::SavedController> MeasurementsOf(std::initializer_list<const HRuler*> rulers) {
  return HMeasGraphicsFile::CollectControllers(rulers);
}

using Bytes = std::vector<uint8_t>;

// The directory named on the command line. main sets it before the first seed is made, and Put
// builds each output path from it.
std::string g_out;
std::string g_root;

// The target becomes a folder and the name a file in it. A seed of the same name is replaced, and
// an empty byte vector still leaves an empty file.
void Put(const std::string& target, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(g_out + "/" + target);
  std::ofstream(g_out + "/" + target + "/" + name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Puts a selector byte before the payload. Targets that cover several readers choose one from this
// first byte, so the value passed here has to agree with the target's own numbering.
Bytes Prefixed(uint8_t first, const Bytes& rest) {
  Bytes b{first};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

// Takes a host path, not a drive path. A file that cannot be opened yields an empty vector rather
// than an error, which is why Thumbnails tests for emptiness before it stores its seed.
Bytes ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// ------------------------------------------------------------------ DICOM data

// An ultrasound image of the given geometry; pixels only when asked.
DcmDataset* Image(uint16_t rows, uint16_t columns, uint16_t samples, uint32_t frames, bool pixels) {
  // The caller takes over the returned dataset: some hold it in a unique_ptr, others hand it on to
  // a DcmFile.
  DcmDataset* ds = new DcmDataset();
  ds->PutString(0x0008, 0x0005, "ISO_IR 100");
  // The SOP class follows the frame count: more than one frame makes it the multi-frame ultrasound
  // class, a single frame the plain ultrasound image class. The frame count element further down
  // is written under the same condition, so the two agree.
  ds->PutString(0x0008, 0x0016, frames > 1 ? "1.2.840.10008.5.1.4.1.1.3.1" : "1.2.840.10008.5.1.4.1.1.6.1");
  // Each dataset made here has the same instance UID. A caller that needs several distinct
  // instances, as DicomDir does, has to overwrite it.
  ds->PutString(0x0008, 0x0018, "1.2.826.0.1.3680043.2.1125.1.1");
  ds->PutString(0x0008, 0x0060, "US");
  ds->PutString(0x0010, 0x0010, "REX^DOG");
  ds->PutString(0x0010, 0x0020, "PID0001");
  ds->PutString(0x0020, 0x000D, "1.2.826.0.1.3680043.2.1125.2");
  ds->PutString(0x0020, 0x000E, "1.2.826.0.1.3680043.2.1125.3");
  DcmSequenceOfItems* regions = new DcmSequenceOfItems(DcmTag(0x0018, 0x6011, EVR_SQ), 0);
  DcmItem* region = new DcmItem();
  region->PutUint16(0x0018, 0x6012, 1);
  region->PutUint32(0x0018, 0x6018, 0);
  region->PutUint32(0x0018, 0x601C, columns);
  regions->Append(region);
  ds->Insert(regions, true);
  ds->PutUint16(0x0028, 0x0002, samples);
  ds->PutString(0x0028, 0x0004, samples == 3 ? "RGB" : "MONOCHROME2");
  // The planar configuration has a meaning only for colour, so grey images leave it out. The value
  // 0 says that the three samples of a pixel lie next to each other.
  if (samples == 3) ds->PutUint16(0x0028, 0x0006, 0);
  if (frames > 1) ds->PutString(0x0028, 0x0008, std::to_string(frames).c_str());
  ds->PutUint16(0x0028, 0x0010, rows);
  ds->PutUint16(0x0028, 0x0011, columns);
  ds->PutUint16(0x0028, 0x0100, 8);
  ds->PutUint16(0x0028, 0x0101, 8);
  ds->PutUint16(0x0028, 0x0102, 7);
  ds->PutUint16(0x0028, 0x0103, 0);
  ds->PutString(0x0028, 0x2110, "00");
  // The first factor is widened so that the product is formed in 32 bits unsigned. An image of 4 x
  // 4 with one sample and two frames gives 32 bytes.
  const uint32_t size = uint32_t(rows) * columns * samples * frames;
  if (pixels) {
    Bytes px(size);
    // A fixed pattern that wraps at 256 keeps the seeds the same from run to run. With 4 columns,
    // byte 4 is 4 * 7 + 1 = 29.
    for (uint32_t i = 0; i < size; ++i) px[i] = static_cast<uint8_t>(i * 7 + i / columns);
    DcmPixelData* pd = new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), 0);
    pd->PutUint8Array(px.data(), size);
    ds->Insert(pd, true);
  } else {
    // Without pixels the element gets just the length the frames will fill. The callers that ask
    // for this supply the frames one by one, through WriteFrame or GetImageFrame.
    ds->Insert(new DcmPixelData(DcmTag(0x7FE0, 0x0010, EVR_OB), size), true);
  }
  return ds;
}

// Makes one uncompressed frame whose bytes depend on the position and on k, so that frames of one
// file differ. In an 8 x 8 grey frame with k = 1, byte 8 is 24 + 5 + 40 = 69. The index counts
// samples, not pixels, so in a colour frame the second term grows three times per row.
Bytes Frame(uint16_t rows, uint16_t columns, uint16_t samples, int k) {
  Bytes f(size_t(rows) * columns * samples);
  for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<uint8_t>(i * 3 + (i / columns) * 5 + k * 40);
  return f;
}

// Serialises one dataset or command set without a file header around it. TransferInit precedes
// each Write, because callers encode the same object several times in different transfer syntaxes.
// Sequences get an undefined length here, whereas the file writers below ask for explicit lengths,
// so the seeds cover both forms.
Bytes Encode(DcmItem& item, int32_t xfer) {
  DcmMemBuffer out(false, 1 << 20);
  item.TransferInit();
  item.Write(out, xfer, EET_UndefinedLength);
  return Bytes(out.GetData(), out.GetData() + out.GetEnd());
}

// The grey image is 4 x 4 and the colour one 2 x 3. Each is encoded in the three uncompressed
// syntaxes, and the number of the syntax ends the seed's name.
void DataSets() {
  std::unique_ptr<DcmDataset> grey(Image(4, 4, 1, 1, true)), colour(Image(2, 3, 3, 1, true));
  for (int32_t xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
    Put("dicom_dataset", "grey_" + std::to_string(xfer), Encode(*grey, xfer));
    Put("dicom_dataset", "colour_" + std::to_string(xfer), Encode(*colour, xfer));
  }
  // A film box answer as a printer sends it (Implicit VR Little Endian).
  DcmDataset box;
  // The layout 2,2 calls for four image boxes, which is the number of references the loop below
  // appends. The two have to change together.
  box.PutString(0x2010, 0x0010, "STANDARD\\2,2");
  DcmSequenceOfItems* boxes = new DcmSequenceOfItems(DcmTag(0x2010, 0x0510, EVR_SQ), 0);
  for (int i = 0; i < 4; ++i) {
    DcmItem* item = new DcmItem();
    item->PutString(0x0008, 0x1150, "1.2.840.10008.5.1.1.4");
    item->PutString(0x0008, 0x1155, ("1.2.3.4.5." + std::to_string(i + 1)).c_str());
    boxes->Append(item);
  }
  box.Insert(boxes, true);
  Put("dicom_print_response", "film_box", Encode(box, EXS_LittleEndianImplicit));
}

// Part 10 files written by our file writer and our media writer.
void Files() {
  // The host side of D:\files, where the writers below put their output. It has to exist before
  // the first of them opens a file.
  const std::string folder = g_root + "/D/files";
  std::filesystem::create_directories(folder);
  for (int32_t xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit, EXS_BigEndianExplicit}) {
    DcmFile file;
    file.SetDataset(Image(4, 4, 1, 2, true), true);
    const std::string path = "D:\\files\\native" + std::to_string(xfer) + ".dcm";
    DcmFileBuffer stream(path.c_str(), false);
    if (!stream.Open()) continue;
    file.TransferInit();
    file.Write(stream, xfer, EET_ExplicitLength);
    // The stream is closed before the file is read back, so that the seed holds the whole file.
    // The same bytes then go to three targets, which read one file format in different ways.
    stream.Close();
    Bytes b = ReadHost(folder + "/native" + std::to_string(xfer) + ".dcm");
    Put("dicom_part10", "native" + std::to_string(xfer), b);
    Put("dicom_frames", "native" + std::to_string(xfer), b);
    Put("dicom_file_parse", "native" + std::to_string(xfer), b);
  }
  const struct {
    const char* name;
    const char* uid;
  } kCoded[] = {{"rle", "1.2.840.10008.1.2.5"},     {"baseline", "1.2.840.10008.1.2.4.50"},
                {"lossless", "1.2.840.10008.1.2.4.70"}, {"lossless_any", "1.2.840.10008.1.2.4.57"},
                {"j2k_lossless", "1.2.840.10008.1.2.4.90"}, {"j2k", "1.2.840.10008.1.2.4.91"}};
  // Six compressed syntaxes, each with one and with three samples, give up to twelve files. A
  // combination the writer refuses is left out and the loop goes on with the next.
  for (const auto& c : kCoded)
    for (uint16_t samples : {uint16_t(1), uint16_t(3)}) {
      const std::string name = std::string(c.name) + (samples == 3 ? "_colour" : "_grey");
      const std::string path = "D:\\files\\" + name + ".dcm";
      DcmMWrite writer(path.c_str(), c.uid, "1.2.840.10008.5.1.4.1.1.3.1");
      // The dataset declares two frames but carries no pixels, since the writer receives each
      // frame through WriteFrame. The frame count given here has to equal the number of turns of
      // the loop below.
      std::unique_ptr<DcmDataset> ds(Image(8, 8, samples, 2, false));
      if (writer.Write(ds.get()) != DCM_NORMAL) continue;
      for (int k = 0; k < 2; ++k) writer.WriteFrame(Frame(8, 8, samples, k).data());
      writer.Close();
      Bytes b = ReadHost(folder + "/" + name + ".dcm");
      Put("dicom_part10", name, b);
      Put("dicom_frames", name, b);
      Put("dicom_file_parse", name, b);
    }
}

// Coded frames as the pixel coder's dispatch takes them (see the target).
void PixelStreams() {
  // Runs the coder directly, without a DICOM file around the result. Each seed is a header of six
  // bytes followed by the coded frame.
  MyDcmPixelCoder coder;
  const struct {
    int32_t codec, level;
    const char* target;
  } kCodecs[] = {{0, 0, nullptr}, {1, 1, "YBR_FULL_422"}, {2, 0, "YBR_FULL"}, {3, 0, "YBR_RCT"}, {3, 1, "YBR_ICT"}};
  for (const auto& c : kCodecs)
    for (uint16_t samples : {uint16_t(1), uint16_t(3)}) {
      Bytes frame = Frame(8, 8, samples, 1);
      const char* source = samples == 3 ? "RGB" : "MONOCHROME2";
      // The colour space named in the table applies to colour frames only. Grey frames, and the
      // codec entry with a null target, keep the space of the source.
      const char* target = samples == 3 && c.target ? c.target : source;
      uint8_t* coded = nullptr;
      uint32_t length = 0;
      if (!coder.Encode(frame.data(), 8, 8, 8 * samples, source, 0, 8, c.codec, c.level, target,
                        c.codec == 2 && samples == 3 ? 1 : 0, &coded, &length))
        continue;
      // Encode hands back an array through a plain pointer. Taking it over here releases it on
      // every way out of this loop turn.
      std::unique_ptr<uint8_t[]> keep(coded);
      static const char* const kCodedNames[] = {"MONOCHROME2", "RGB", "YBR_FULL", "YBR_FULL_422", "YBR_RCT", "YBR_ICT"};
      // Bit 0 marks colour, and the bits from 3 upwards hold the place of the colour space in the
      // name list, less one. RGB is at place 1 and gives 1; YBR_FULL_422 is at place 3 and gives 1
      // | (2 << 3) = 17. Grey stays 0.
      uint8_t flags = samples == 3 ? 1 : 0;
      for (uint8_t n = 1; n < 6; ++n)
        if (samples == 3 && std::strcmp(kCodedNames[n], target) == 0) flags = static_cast<uint8_t>(1 | ((n - 1) << 3));
      Bytes seed(6 + size_t{length});
      const uint8_t head[6] = {static_cast<uint8_t>(c.codec), 8, 0, 8, 0, flags};
      std::memcpy(seed.data(), head, sizeof head);
      // A coded length of zero is allowed for: the copy is skipped and the seed is the header
      // alone.
      if (length) std::memcpy(seed.data() + sizeof head, coded, length);
      Put("dicom_pixel_coders", "codec" + std::to_string(c.codec) + "_" + std::to_string(c.level) + "_" +
                                    std::to_string(samples),
          seed);
    }
}

// Writes two small images into a media folder, adds them to a directory and keeps the resulting
// DICOMDIR. The images themselves are not stored as seeds. If an image file cannot be opened, the
// function ends without a seed.
void DicomDir() {
  DcmMediaStorageManager manager;
  manager.ResetDirectory("SEEDS");
  for (int i = 0; i < 2; ++i) {
    DcmFile file;
    DcmDataset* ds = Image(4, 4, 1, 1, true);
    // Image gives every dataset the same instance UID, so each one gets its own here. Otherwise
    // the directory would be asked to list one instance twice.
    ds->PutString(0x0008, 0x0018, ("1.2.826.0.1.3680043.2.1125.9." + std::to_string(i + 1)).c_str());
    file.SetDataset(ds, true);
    // The names have no extension and at most eight characters per part, as DICOM media requires
    // of file IDs.
    const std::string path = "D:\\media\\DCMIMG\\IMG" + std::to_string(i);
    std::filesystem::create_directories(g_root + "/D/media/DCMIMG");
    DcmFileBuffer stream(path.c_str(), false);
    if (!stream.Open()) return;
    file.TransferInit();
    file.Write(stream, EXS_LittleEndianExplicit, EET_ExplicitLength);
    // Closed before the manager is given the path, so that the file is complete when it is added.
    stream.Close();
    manager.AddFile("D:\\media", path.c_str());
  }
  if (manager.WriteDicomDir("D:\\media") == DCM_NORMAL) Put("dicom_dicomdir", "two_images", ReadHost(g_root + "/D/media/DICOMDIR"));
}

// ------------------------------------------------------------------ DICOM conversations

// PDUs built by our PDU classes on a scratch association.
struct PduBuilder {
  // The association record points into this object's own buffer. The vector must therefore not be
  // resized, and a copied builder would still write into the buffer of the one it was copied from.
  // The buffer has 0x10000 + 128 = 65664 bytes, while maxPDU, 16384 by default, bounds the PDUs
  // that are built.
  explicit PduBuilder(uint32_t maxPDU = 0x4000) : buffer(0x10000 + 128) {
    assoc.pduBuffer = buffer.data();
    assoc.bufferSize = static_cast<uint32_t>(buffer.size());
    assoc.maxPDULength = maxPDU;
    assoc.receiveLimit = 0x10000 + 64;
  }
  // Copies out the PDU built last. The next Build uses the same buffer, so a PDU has to be taken
  // before another one is made.
  Bytes Take() const { return Bytes(buffer.begin(), buffer.begin() + assoc.bytesInBuffer); }
  // The PDUs of one message on a context.
  std::vector<Bytes> Message(DcmCmdSet& cmd, DcmDataset* data, uint8_t context, const char* ts) {
    // Queues the command and, if there is one, the dataset, then names the context and its
    // transfer syntax, prepares, and calls Build until the message is used up. The result has one
    // entry per PDU, so a small maxPDU yields more entries for the same message. A null data gives
    // a message with the command only.
    DcmPDataPDU p;
    p.SetAssocParam(&assoc);
    p.Reset();
    p.AddPDV(&cmd, DcmPDV::PDV_COMMAND, false, true);
    if (data) p.AddPDV(data, DcmPDV::PDV_DATASET, false, true);
    p.SetContext(context, ts);
    p.Prepare();
    std::vector<Bytes> out;
    // The upper bound keeps the loop finite even if Build went on reporting more to come.
    for (int i = 0; i < 4096; ++i) {
      const DcmStatus& s = p.Build();
      // An error ends the message, and the PDUs gathered so far are still returned.
      if (s.IsError()) break;
      out.push_back(Take());
      // The incomplete-stream warning means that more PDUs of this message follow. Any other
      // status that is not an error marks the last one.
      if (!(s == DCM_WARN_STREAM_INCOMPLETE)) break;
    }
    p.Reset();
    return out;
  }
  std::vector<uint8_t> buffer;
  DCM_ASSOC_PARAM assoc;
};

void Append(Bytes& to, const std::vector<Bytes>& pdus) {
  for (const Bytes& p : pdus) to.insert(to.end(), p.begin(), p.end());
}

// What either side of one conversation sent.
struct Conversation {
  // Both directions are kept as plain byte streams with no marks between PDUs. Whoever needs
  // single PDUs finds their borders from the length field in each PDU header.
  Bytes fromSCU, toSCU;
};

// The acceptor our SCUs talk to in the seed conversations: it accepts every
// proposed context in its first syntax and answers each request with
// success, as a cooperative peer would, keeping what either side sent.
class Responder : public FuzzSocketBase {
 public:
  // Holds a reference to the record, which has to outlive the responder. The association record
  // points into m_in, which keeps its size for the life of the object.
  Responder(Conversation& record, uint32_t maxPDU) : m_record(record), m_maxPDU(maxPDU), m_in(0x10000 + 128) {
    m_assoc.pduBuffer = m_in.data();
    m_assoc.bufferSize = static_cast<uint32_t>(m_in.size());
    m_assoc.receiveLimit = 0x10000 + 64;
    m_pdata.SetAssocParam(&m_assoc);
    m_pdata.Reset();
  }
  // Never waits, and ignores both timeouts. Answers are produced inside Send, so whatever the SCU
  // may read is already in the record when it asks. A request for more than is left fails with
  // zero bytes received and consumes nothing. m_read never passes the end of the record, so the
  // subtraction cannot wrap.
  bool ReceiveExact(void* buffer, uint32_t length, uint32_t* received, int32_t, int32_t) override {
    if (m_record.toSCU.size() - m_read < length) {
      if (received) *received = 0;
      return false;
    }
    std::memcpy(buffer, m_record.toSCU.data() + m_read, length);
    m_read += length;
    if (received) *received = length;
    return true;
  }
  // Treats the input as a stream: the SCU may send a PDU in pieces or several at once. Bytes wait
  // in m_pending until a whole PDU is there, and each whole PDU is answered before Send returns.
  // This is why one thread is enough for the conversation.
  bool Send(const void* buffer, uint32_t length, uint32_t* sent, int32_t, int32_t) override {
    const uint8_t* b = static_cast<const uint8_t*>(buffer);
    m_record.fromSCU.insert(m_record.fromSCU.end(), b, b + length);
    m_pending.insert(m_pending.end(), b, b + length);
    while (m_pending.size() >= 6) {
      // A PDU starts with six bytes: the type, a reserved byte and a 32-bit length that does not
      // count these six. A release request carries length 4 and so takes 10 bytes in all.
      size_t total = 6 + DcmWire::Get32(m_pending.data() + 2);
      if (m_pending.size() < total) break;
      Bytes pdu(m_pending.begin(), m_pending.begin() + static_cast<long>(total));
      m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(total));
      Handle(pdu);
    }
    if (sent) *sent = length;
    return true;
  }
 private:
  void Handle(const Bytes& pdu) {
    // The PDU is copied into a buffer of fixed size, so one that is larger than that buffer is
    // dropped without an answer.
    if (pdu.size() > m_in.size()) return;
    std::memcpy(m_in.data(), pdu.data(), pdu.size());
    m_assoc.bytesInBuffer = static_cast<int32_t>(pdu.size());
    // The first byte is the PDU type: 1 is an association request, 4 carries data and 5 is a
    // release request. Other types, such as an abort, get no reply.
    switch (pdu[0]) {
      case 1: AcceptAssociation(); break;
      case 4:
        // A message may be spread over several data PDUs. The parser then keeps its state and
        // returns here without a Reset, so that the next PDU continues the same message.
        if (m_pdata.Parse() == DCM_WARN_STREAM_INCOMPLETE) return;
        if (DcmCmdSet* cmd = m_pdata.GetCommandSet()) Answer(*cmd, m_pdata.GetDataset(), m_pdata.GetContextID());
        // The command set and dataset given to Answer belong to the parser, so the reset has to
        // come after the answer. It also readies the parser for the next message.
        m_pdata.Reset();
        break;
      case 5: {
        // A release reply is a constant: type 6, a reserved byte, length 4 and four reserved
        // bytes.
        const uint8_t rp[] = {6, 0, 0, 0, 0, 4, 0, 0, 0, 0};
        m_record.toSCU.insert(m_record.toSCU.end(), rp, rp + sizeof rp);
        break;
      }
      default: break;
    }
  }
  void AcceptAssociation() {
    DcmAssocRQPDU rq;
    rq.SetAssocParam(&m_assoc);
    if (!rq.Parse().IsGood()) return;
    // The answer is built in a buffer of its own, because m_assoc still refers to the one that
    // holds the request.
    PduBuilder out;
    DcmAssocACPDU ac;
    ac.SetAssocParam(&out.assoc);
    ac.SetAppContext(rq.GetAppContext());
    // Tells the SCU the largest PDU this side accepts. That limit decides how finely the SCU cuts
    // its messages, which is how the small-PDU conversation comes about.
    ac.SetUserInfo(m_maxPDU, "1.2.826.0.1.3680043.2.1125.0.1", "SEEDS", nullptr);
    for (const auto& c : rq.GetPresContexts()) {
      // A context that proposes no transfer syntax is accepted with Implicit VR Little Endian, the
      // default syntax of DICOM.
      const char* ts = c->GetTransferSyntaxCount() ? c->GetTransferSyntax(0) : "1.2.840.10008.1.2";
      ac.AddPresContextAC(c->GetID(), ts, 0);
      // Remembers the syntax chosen for the context. Answer looks it up by context ID and stays
      // silent for a context that is not recorded here.
      m_assoc.acceptedContexts.push_back({c->GetID(), ts});
    }
    if (ac.Build().IsGood()) Queue({out.Take()});
  }
  // Sending to the SCU means appending to the record. ReceiveExact then reads from the same bytes,
  // so the seed and what the SCU saw are identical.
  void Queue(const std::vector<Bytes>& pdus) { Append(m_record.toSCU, pdus); }
  void Answer(DcmCmdSet& rq, DcmDataset* data, uint8_t context) {
    uint16_t field = 0, id = 0;
    DcmCmd::GetCommandField(rq, field);
    DcmCmd::GetMessageID(rq, id);
    std::string affectedClass, affectedInstance, requestedClass, requestedInstance;
    // Requests name their object in one of two ways. The C services and N-CREATE use the affected
    // class and instance; N-GET, N-SET, N-ACTION and N-DELETE use the requested ones. All four are
    // fetched here, those absent stay empty, and the cases below pick the pair that fits.
    rq.FindString(0x0000, 0x0002, affectedClass);
    rq.FindString(0x0000, 0x1000, affectedInstance);
    rq.FindString(0x0000, 0x0003, requestedClass);
    rq.FindString(0x0000, 0x1001, requestedInstance);
    const char* ts = m_assoc.FindAcceptedTransferSyntax(context);
    if (!ts) return;
    PduBuilder out(m_maxPDU);
    auto send = [&](uint16_t status, DcmDataset* answer, const char* cls, const char* inst,
                    const std::function<void(DcmCmdSet&)>& more = nullptr) {
      // A response carries the command field of its request with the top bit set, so a C-ECHO
      // request 0x0030 is answered with 0x8030, and it repeats the request's message ID. The
      // header also states whether a dataset follows, taken from whether answer is null. Extra
      // elements are added before the message is encoded.
      DcmCmdSet rsp;
      DcmCmd::AddResponseHeader(rsp, static_cast<uint16_t>(field | 0x8000), id,
                                answer ? DIMSE_DATASET_PRESENT : DIMSE_DATASET_ABSENT, status);
      DcmCmd::AddAffectedSOP(rsp, cls, inst);
      if (more) more(rsp);
      Queue(out.Message(rsp, answer, context, ts));
    };
    switch (field) {
      case DIMSE_C_ECHO_RQ:
      case DIMSE_C_STORE_RQ: send(0x0000, nullptr, affectedClass.c_str(), affectedInstance.empty() ? nullptr : affectedInstance.c_str()); break;
      case DIMSE_C_FIND_RQ:
        for (int i = 0; i < 2; ++i) {
          // Each match starts as a copy of the query, so it holds the keys that were asked for,
          // and then gets a patient name and ID of its own. The study UID is filled in only if the
          // query contained it.
          std::unique_ptr<DcmDataset> match(data ? static_cast<DcmDataset*>(data->Clone()) : new DcmDataset());
          match->PutString(0x0010, 0x0010, i ? "FIDO^DOG" : "REX^DOG");
          match->PutString(0x0010, 0x0020, i ? "PID2" : "PID1");
          if (match->FindElement(0x0020, 0x000D)) match->PutString(0x0020, 0x000D, "1.2.826.0.1.3680043.2.1125.2");
          // Status 0xFF00 means that more answers follow. After the two matches a response with
          // status 0 and no dataset ends the query.
          send(0xFF00, match.get(), affectedClass.c_str(), nullptr);
        }
        send(0x0000, nullptr, affectedClass.c_str(), nullptr);
        break;
      case DIMSE_C_MOVE_RQ: {
        // Builds the function that adds the four sub-operation counters: remaining, completed,
        // failed and with warnings. The pending answer reports 1 left and 1 done, the final one 0
        // left and 2 done, so the total is 2 in both.
        auto counts = [](uint16_t remaining, uint16_t completed) {
          return [=](DcmCmdSet& rsp) {
            DcmCmd::AddUS(rsp, 0x0000, 0x1020, remaining);
            DcmCmd::AddUS(rsp, 0x0000, 0x1021, completed);
            DcmCmd::AddUS(rsp, 0x0000, 0x1022, 0);
            DcmCmd::AddUS(rsp, 0x0000, 0x1023, 0);
          };
        };
        send(0xFF00, nullptr, affectedClass.c_str(), nullptr, counts(1, 1));
        send(0x0000, nullptr, affectedClass.c_str(), nullptr, counts(0, 2));
        break;
      }
      case DIMSE_N_CREATE_RQ: {
        // The requester may leave the choice of the instance UID to this side. In that case a
        // fixed one is returned.
        std::string instance = affectedInstance.empty() ? "1.2.826.0.1.3680043.2.1125.5.1" : affectedInstance;
        std::unique_ptr<DcmDataset> answer;
        std::string format;
        // Only a new film box gets a dataset back. It lists one image box per place on the film,
        // so that the print SCU has instances to fill. Every other created object is answered with
        // a null dataset.
        if (affectedClass == "1.2.840.10008.5.1.1.2" && data && data->FindString(0x2010, 0x0010, format)) {
          // One by one applies when the format is not of the STANDARD kind, since sscanf then
          // leaves both values alone. STANDARD\2,3 gives 2 * 3 = 6 boxes, and the loop stops at 64
          // whatever the format says.
          int columns = 1, rows = 1;
          std::sscanf(format.c_str(), "STANDARD\\%d,%d", &columns, &rows);
          answer = std::make_unique<DcmDataset>();
          DcmSequenceOfItems* boxes = new DcmSequenceOfItems(DcmTag(0x2010, 0x0510, EVR_SQ), 0);
          for (int i = 0; i < columns * rows && i < 64; ++i) {
            DcmItem* item = new DcmItem();
            item->PutString(0x0008, 0x1150, "1.2.840.10008.5.1.1.4");
            item->PutString(0x0008, 0x1155, ("1.2.826.0.1.3680043.2.1125.6." + std::to_string(i + 1)).c_str());
            boxes->Append(item);
          }
          answer->Insert(boxes, true);
        }
        send(0x0000, answer.get(), affectedClass.c_str(), instance.c_str());
        break;
      }
      case DIMSE_N_GET_RQ: {
        // A printer status query is answered with a printer that is ready, whichever attributes
        // were asked for.
        DcmDataset status;
        status.PutString(0x2110, 0x0010, "NORMAL");
        status.PutString(0x2110, 0x0020, "NORMAL");
        status.PutString(0x2110, 0x0030, "SEEDS");
        send(0x0000, &status, requestedClass.c_str(), requestedInstance.c_str());
        break;
      }
      case DIMSE_N_SET_RQ:
      case DIMSE_N_ACTION_RQ:
      case DIMSE_N_DELETE_RQ: send(0x0000, nullptr, requestedClass.c_str(), requestedInstance.c_str()); break;
      default: break;
    }
  }

  Conversation& m_record;
  uint32_t m_maxPDU;
  std::vector<uint8_t> m_in;
  DCM_ASSOC_PARAM m_assoc;
  DcmPDataPDU m_pdata;
  // Bytes the SCU has sent that do not yet form a whole PDU. They are also in the record, which
  // keeps everything that was sent.
  Bytes m_pending;
  // Position in the record's toSCU stream up to which the SCU has read.
  size_t m_read = 0;
};

// Runs one SCU against a new responder: associate, carry out run, release, close. Release is sent
// only after a successful association, so its exchange becomes part of the record, while
// CloseConnection is called in both cases. The record is a local that the responder writes to by
// reference, so the connection has to be closed before it is returned.
template <class Scu, class Run>
Conversation Talk(Scu& scu, std::initializer_list<const char*> classes, std::vector<std::string> syntaxes,
                  uint32_t maxPDU, Run run) {
  DcmConfigParam cfg;
  FuzzScuConfig(cfg, std::move(syntaxes), maxPDU);
  Conversation c;
  if (FuzzAssociate(scu, cfg, new Responder(c, maxPDU), classes)) {
    run();
    scu.Release();
  }
  scu.CloseConnection();
  return c;
}

// One grey image of 8 x 8 for the storage conversation.
class OneImage : public DcmShareData {
 public:
  int32_t GetImageNum() override { return 1; }
  DcmDataset* GetImageDataset(int32_t) override { return Image(8, 8, 1, 1, false); }
  // frame is both input and output: a buffer left from an earlier call is freed and replaced by a
  // new one. The memory comes from the DICOM platform layer's allocator and not from new, because
  // the previous buffer is freed through that same allocator.
  bool GetImageFrame(int32_t, int32_t, uint8_t*& frame, uint32_t& length, const TmpFileShareParam&) override {
    IDcmMemoryHandle* mem = DcmPALFactory()->CreateMemoryHandle();
    if (frame) mem->Free(frame);
    Bytes f = Frame(8, 8, 1, 0);
    frame = static_cast<uint8_t*>(mem->Alloc(static_cast<uint32_t>(f.size())));
    DcmPALFactory()->ReleaseMemoryHandle(mem);
    std::memcpy(frame, f.data(), f.size());
    length = static_cast<uint32_t>(f.size());
    return true;
  }
};

// PDUs of a stream, each with the 2-byte length the P-DATA target reads.
Bytes LengthPrefixedPData(const Bytes& stream) {
  // Keeps just the data PDUs and puts the size of each before it, high byte first: a PDU of 300
  // bytes is preceded by 01 2C. PDUs of other types, and those whose size does not fit into two
  // bytes, are stepped over.
  Bytes out;
  for (size_t pos = 0; pos + 6 <= stream.size();) {
    size_t total = 6 + DcmWire::Get32(stream.data() + pos + 2);
    // A PDU cut off at the end of the stream is not copied, and the walk ends there.
    if (pos + total > stream.size()) break;
    if (stream[pos] == 4 && total <= 0xFFFF) {
      out.push_back(static_cast<uint8_t>(total >> 8));
      out.push_back(static_cast<uint8_t>(total));
      out.insert(out.end(), stream.begin() + static_cast<long>(pos), stream.begin() + static_cast<long>(pos + total));
    }
    pos += total;
  }
  return out;
}

// Cuts the association PDU off the front of a conversation. A stream too short for a PDU header
// gives an empty result, and a length that points past the end is limited to what is there.
Bytes FirstPdu(const Bytes& stream) {
  if (stream.size() < 6) return {};
  size_t total = std::min<size_t>(stream.size(), 6 + DcmWire::Get32(stream.data() + 2));
  return Bytes(stream.begin(), stream.begin() + static_cast<long>(total));
}

void Conversations() {
  const std::vector<std::string> implicitOnly = {"1.2.840.10008.1.2"};
  const std::vector<std::string> both = {"1.2.840.10008.1.2", "1.2.840.10008.1.2.1"};
  std::map<std::string, Conversation> talks;
  {
    DcmVerifySCU scu;
    talks["echo"] = Talk(scu, {"1.2.840.10008.1.1"}, implicitOnly, 0x4000, [&] { scu.DIMSE_echoUser(); });
  }
  // The same image is sent twice, with a large and a small PDU limit. The limit becomes part of
  // the key, so store16384 and store512 are the names the lookups below rely on.
  for (uint32_t pdu : {0x4000u, 512u}) {
    DcmStorageSCU scu;
    OneImage images;
    talks["store" + std::to_string(pdu)] =
        Talk(scu, {"1.2.840.10008.5.1.4.1.1.6.1"}, both, pdu, [&] { scu.ProcessStorage(images, "1.2.840.10008.1.2.1"); });
  }
  {
    DcmQuerySCU scu;
    DcmDataset id;
    // The first argument selects the kind of query: 0 for find, 1 for move and 2 for the worklist.
    // The response seeds below use the same numbers as their first byte.
    FuzzIdentifier(0, id);
    talks["find"] = Talk(scu, {scu.GetSOPClass().c_str()}, both, 0x4000, [&] { scu.ProcessQueryInfo(id); });
  }
  {
    DcmRetrieveSCU scu;
    scu.SetResponseWait(2);
    scu.SetResponseSlice(1);
    DcmDataset id;
    FuzzIdentifier(1, id);
    talks["move"] = Talk(scu, {scu.GetSOPClass().c_str()}, both, 0x4000, [&] { scu.ProcessRetrieve(id); });
  }
  {
    DcmWorkListSCU scu;
    DcmDataset id;
    FuzzIdentifier(2, id);
    talks["worklist"] = Talk(scu, {DcmWorkListSCU::kSOPClass}, both, 0x4000, [&] { scu.ProcessWorkList(id); });
  }
  for (int kind = 0; kind < 2; ++kind) {
    DcmMPPSSCU scu;
    DcmDataset step;
    FuzzProcedureStep(kind, step);
    talks[kind == 0 ? "mpps_create" : "mpps_set"] = Talk(scu, {DcmMPPSSCU::kSOPClass}, implicitOnly, 0x4000, [&] {
      if (kind == 0) scu.DIMSE_MPPSCreateUser(step);
      else scu.DIMSE_MPPSSetUser(step);
    });
  }
  {
    FuzzPrintImages images;
    DcmPrintSessionParam session;
    // Without a print session there is no print conversation. The lookups of it further down then
    // create an empty one, and the seeds made from it hold no conversation bytes.
    if (FuzzPrintSession(session, images)) {
      DcmPrintSCU scu;
      talks["print"] = Talk(scu, {DcmPrintSCU::kGrayscaleMetaClass, "1.2.840.10008.5.1.1.14"}, implicitOnly, 0x4000,
                            [&] {
                              scu.SetPrintParam(&session);
                              scu.DIMSE_printUser("1.2.840.10008.1.2");
                            });
    }
  }
  // Every conversation serves two targets in both directions: as the raw stream, to test how PDUs
  // are framed, and as the data PDUs alone.
  for (const auto& [name, c] : talks) {
    Put("dicom_pdu_framing", name + "_requests", c.fromSCU);
    Put("dicom_pdu_framing", name + "_answers", c.toSCU);
    Put("dicom_pdata", name + "_requests", LengthPrefixedPData(c.fromSCU));
    Put("dicom_pdata", name + "_answers", LengthPrefixedPData(c.toSCU));
  }
  Put("dicom_association", "request", FirstPdu(talks["store512"].fromSCU));
  Put("dicom_association", "print_request", FirstPdu(talks["print"].fromSCU));
  Put("dicom_association", "accept", FirstPdu(talks["print"].toSCU));
  for (const char* n : {"echo", "store16384", "store512"}) Put("dicom_scp_requests", n, talks[n].fromSCU);
  // The response targets replay only what the SCU received. The byte in front tells them which SCU
  // has to read it.
  Put("dicom_query_responses", "find", Prefixed(0, talks["find"].toSCU));
  Put("dicom_query_responses", "move", Prefixed(1, talks["move"].toSCU));
  Put("dicom_query_responses", "worklist", Prefixed(2, talks["worklist"].toSCU));
  Put("dicom_mpps_print_responses", "mpps_create", Prefixed(0, talks["mpps_create"].toSCU));
  Put("dicom_mpps_print_responses", "mpps_set", Prefixed(1, talks["mpps_set"].toSCU));
  Put("dicom_mpps_print_responses", "print", Prefixed(2, talks["print"].toSCU));

  // A storage commitment report as the archive sends it to our SCP.
  {
    PduBuilder b;
    DcmAssocRQPDU rq;
    rq.SetAssocParam(&b.assoc);
    rq.SetAETitles("HALSCP", "ARCHIVE");
    rq.SetAppContext("1.2.840.10008.3.1.1.1");
    rq.SetUserInfo(0x4000, "1.2.826.0.1.3680043.2.1125.0.2", "SEEDS", nullptr);
    rq.AddPresContext(1, "1.2.840.10008.1.20.1", "1.2.840.10008.1.2");
    Bytes stream;
    // The request is copied out of the builder at once, since Message below builds its PDUs in the
    // same buffer.
    if (rq.Build().IsGood()) stream = b.Take();
    DcmCmdSet cmd;
    DcmCmd::AddRequestHeader(cmd, DIMSE_N_EVENT_REPORT_RQ, 1, DIMSE_DATASET_PRESENT);
    DcmCmd::AddAffectedSOP(cmd, "1.2.840.10008.1.20.1", "1.2.840.10008.1.20.1.1");
    // Event type 1 reports that every listed object was committed, which is why the report carries
    // a list of references and no list of failures.
    DcmCmd::AddUS(cmd, 0x0000, 0x1002, 1);
    DcmDataset report;
    report.PutString(0x0008, 0x1195, "1.2.826.0.1.3680043.2.1125.7.1");
    DcmSequenceOfItems* refs = new DcmSequenceOfItems(DcmTag(0x0008, 0x1199, EVR_SQ), 0);
    DcmItem* ref = new DcmItem();
    ref->PutString(0x0008, 0x1150, "1.2.840.10008.5.1.4.1.1.6.1");
    // The class and instance are those Image gives to a single-frame dataset, so the report refers
    // to an object like the ones in the storage seeds.
    ref->PutString(0x0008, 0x1155, "1.2.826.0.1.3680043.2.1125.1.1");
    refs->Append(ref);
    report.Insert(refs, true);
    // With the release request that follows, the stream is one complete visit: association,
    // report, release. It has the same shape as the recorded requests stored for this target.
    Append(stream, b.Message(cmd, &report, 1, "1.2.840.10008.1.2"));
    const uint8_t release[] = {5, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    stream.insert(stream.end(), release, release + sizeof release);
    Put("dicom_scp_requests", "commitment_report", stream);
    // For this target a first byte of 1 introduces an encoded command set on its own, and 0 a
    // whole PDU with the command inside, as in the action response below.
    Put("dicom_ncommand", "event_report", Prefixed(1, Encode(cmd, EXS_LittleEndianImplicit)));
    Put("dicom_pdata", "commitment_report", LengthPrefixedPData(stream));
  }
  // Command sets of the N services as the SCUs read them.
  {
    DcmCmdSet rsp;
    DcmCmd::AddResponseHeader(rsp, DIMSE_N_ACTION_RSP, 3, DIMSE_DATASET_ABSENT, 0x0000);
    DcmCmd::AddAffectedSOP(rsp, "1.2.840.10008.1.20.1", "1.2.840.10008.1.20.1.1");
    DcmCmd::AddUS(rsp, 0x0000, 0x1008, 1);
    Put("dicom_ncommand", "action_response", Prefixed(1, Encode(rsp, EXS_LittleEndianImplicit)));
    PduBuilder b;
    std::vector<Bytes> pdus = b.Message(rsp, nullptr, 1, "1.2.840.10008.1.2");
    if (!pdus.empty()) Put("dicom_ncommand", "action_response_pdu", Prefixed(0, pdus[0]));
  }
  // A rejection and an abort.
  {
    PduBuilder b;
    DcmAssocRJPDU rj;
    rj.SetAssocParam(&b.assoc);
    // A permanent rejection by the service user because the called application title is not known.
    rj.SetReject(1, 1, 7);
    // The abort is built in the same buffer afterwards, so the rejection is copied out first.
    if (rj.Build().IsGood()) Put("dicom_association", "reject", b.Take());
    DcmAbortPDU ab;
    ab.SetAssocParam(&b.assoc);
    // An abort by the service provider because of an invalid parameter value in a PDU.
    ab.SetSourceReason(2, 6);
    if (ab.Build().IsGood()) Put("dicom_association", "abort", b.Take());
  }
}

// ------------------------------------------------------------------ other readers

// Preset files: the standard header, the checksum record, a store's block.
class SeedStore : public HDataServerBase {
 public:
  SeedStore(HObject* parent, int32_t id) : HDataServerBase(parent, 0, id) {}
  bool WriteOwnRecords(HIOBuffer& s) override {
    // The larger record holds all sixteen bytes and the smaller one the first four, so a reader
    // meets two tags with different lengths.
    const uint8_t value[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return WritePresetRecord(s, 0x10, sizeof value, value) && WritePresetRecord(s, 0x11, 4, value);
  }
  // The store is only ever written here, so the hooks for reading and for defaults have nothing to
  // do.
  void OnBlockRead() override {}
  void SetDefaults() override {}
};

void Presets() {
  SeedStore owner(nullptr, 0x200);
  // The child is attached to the owner through the constructor and is not used by name again. Only
  // the owner is asked to write.
  SeedStore child(&owner, 0x201);
  owner.SetKeyName("SEED");
  HMemBuffer block(IOB_WRITE, 1 << 16);
  // The block is written into a buffer of its own first, because the checksum stands before it in
  // the file and can be computed only once the block is complete.
  if (!owner.WriteData(block)) return;
  HMemBuffer file(IOB_WRITE, 1 << 17);
  HPsdHeader header;
  uint8_t sum[4];
  uint32_t checksum = PresetChecksum(block.GetData(), block.GetDataSize());
  // The checksum is stored low byte first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) sum[i] = static_cast<uint8_t>(checksum >> (8 * i));
  if (!header.WriteHeader(file) || !WritePresetRecord(file, kPresetChecksumTag, 4, sum) ||
      file.Write(block.GetData(), static_cast<int32_t>(block.GetDataSize())) != static_cast<int32_t>(block.GetDataSize()))
    return;
  Put("psd_reader", "two_stores", Bytes(file.GetData(), file.GetData() + file.GetDataSize()));
}

// Table-shaped preset data: the metadata target's store with two rows.
void MetaData() {
  FuzzMetaStore store(true);
  HMemBuffer block(IOB_WRITE, 1 << 16);
  if (store.WriteData(block)) Put("metadata_reader", "two_tables", Bytes(block.GetData(), block.GetData() + block.GetDataSize()));
}

// The measurement preset files' blocks with a small user-defined model: the
// custom measurements' and the pool's (their stores make their files in a
// drive tree of their own).
void MeasPoolPresets() {
  FuzzMeasStores stores;
  FuzzMeasStores::AddSeedModel();
  // Both stores are read from the same FuzzMeasStores object, after the small model has been added
  // to it. A store that fails to write gives no seed, and the other one is still tried.
  for (auto [store, name] : {std::pair<HDataServerBase*, const char*>{stores.custom, "custom"}, {stores.common, "pool"}}) {
    HMemBuffer block(IOB_WRITE, 1 << 20);
    if (store->WriteData(block))
      Put("meas_pool_presets", name, Bytes(block.GetData(), block.GetData() + block.GetDataSize()));
  }
  // The stores set up a drive tree of their own. Later functions read their files back below
  // g_root, so the program's drive paths have to lead there again.
  HHostPath::SetRoot(g_root);
}

// The report template store's block with the shipped templates (their item
// trees from the built-in catalogue), and an older layout's block.
void ReportTemplateStore() {
  // The definitions have to be loaded before the store is made, since its templates take their
  // item trees from them.
  LoadBuiltinDefinitions();
  HReportTemplatePresetServer store(nullptr, 0);
  HMemBuffer block(IOB_WRITE, 1 << 20);
  if (store.WriteData(block))
    Put("report_template_store", "shipped", Bytes(block.GetData(), block.GetData() + block.GetDataSize()));
  // The older layout's block, whose items the older store files by note.
  OlderReportTemplateBlock older(nullptr, OlderReportTemplateTables());
  HMemBuffer olderBlock(IOB_WRITE, 1 << 20);
  if (older.WriteData(olderBlock))
    Put("report_template_store", "older", Bytes(olderBlock.GetData(), olderBlock.GetData() + olderBlock.GetDataSize()));
}

// Built-in picture records and DIB descriptors (width, height, bit count, pixels).
void PictureRecords() {
  for (uint8_t bits : {uint8_t(8), uint8_t(24), uint8_t(32)}) {
    // Width 4 and height 3 come as 16-bit values, low byte first, followed by the bit count.
    Bytes seed = {4, 0, 3, 0, bits};
    // The pixels take 12, 36 or 48 bytes. At a width of 4 every row is already a multiple of four
    // bytes long, so the rows need no padding at any of the three depths.
    for (int i = 0; i < 4 * 3 * bits / 8; ++i) seed.push_back(static_cast<uint8_t>(i * 13));
    Put("picture_records", "dib" + std::to_string(bits), seed);
  }
}

// Tagged data sets of every tag kind (first byte: the kind, as the target reads it).
void TaggedDataSets() {
  std::filesystem::create_directories(g_root + "/D");
  for (int32_t kind : {TAG_KIND_INT, TAG_KIND_STRING, TAG_KIND_GROUP}) {
    HDataSet set(kind);
    std::unique_ptr<HIDTag> a, b;
    if (kind == TAG_KIND_INT) {
      a = std::make_unique<HIntIDTag>(7);
      // The second number does not fit into 16 bits, so the seed has a small and a large integer
      // tag.
      b = std::make_unique<HIntIDTag>(70000);
    } else if (kind == TAG_KIND_STRING) {
      a = std::make_unique<HStringIDTag>("Gain");
      b = std::make_unique<HStringIDTag>("Depth");
    } else {
      a = std::make_unique<HGroupIDTag>(0x0010, 0x0010);
      b = std::make_unique<HGroupIDTag>(0x0028, 0x0011);
    }
    auto* group = new HGroupElement(kind, a.get());
    // Only the integer kind gets values inside its group. The other two kinds consist of empty
    // groups and so exercise mainly the reading of tags.
    if (kind == TAG_KIND_INT) {
      AddIntTagValue("\x01\x02\x03\x04", 4, 5, group);
      AddIntTagValueBE32(0x12345678, 4, 6, group);
    }
    set.AddChild(group);
    set.AddChild(new HGroupElement(kind, b.get()));
    HFile f;
    if (!f.Open("D:\\set.bin", HFile::MODE_CREATE_TRUNCATE) || !set.Write(f)) continue;
    // Closed before it is read back. The same file is truncated and used again for the next kind.
    f.Close();
    // The selector counts from zero while the kinds are used here less one, so the target has to
    // add one to get the kind back.
    Put("dataset_reader", "kind" + std::to_string(kind), Prefixed(static_cast<uint8_t>(kind - 1), ReadHost(g_root + "/D/set.bin")));
  }
}

// A data set written to a file through the file layer, as its bytes.
Bytes DataSetBytes(HDataSet& set) {
  // Every call overwrites the same scratch file, so the bytes have to be taken before the next
  // call, as the return value does. If the file cannot be opened or written, the result is empty.
  HFile f;
  if (!f.Open("D:\\records.bin", HFile::MODE_CREATE_TRUNCATE) || !set.Write(f)) return {};
  f.Close();
  return ReadHost(g_root + "/D/records.bin");
}

// Traces for the wide-view seed: a short arc per trace.
class SeedTraces : public HWVTraceSource {
 public:
  // Trace 1 reports no points, so the seed contains an empty trace among filled ones.
  int32_t PointCount(int32_t trace) override { return trace == 1 ? 0 : 6; }
  void CopyTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* d) override {
    // The three arrays need room for six entries. For trace 2, point 3 becomes x = 2 * 40 + 3 * 10
    // = 110, y = 9 and d = 300.
    for (int32_t k = 0; k < 6; ++k) {
      x[k] = static_cast<int16_t>(trace * 40 + k * 10);
      y[k] = static_cast<int16_t>(k * k);
      d[k] = k * 100;
    }
  }
  void CopyShownTrace(int32_t trace, int16_t* x, int16_t* y, int32_t* d) override { CopyTrace(trace, x, y, d); }
};

// Each record kind under tag 1 of a data set, with a few values of its own
// (the first byte chooses the kind), and the biopsy bracket in its forms.
void ImageRecords() {
  HPunctureShelfSpec bracket;
  bracket.probe = 0x41;
  bracket.name = "NEEDLE-A";
  // Of the two thimbles only the second gets a factor set, so the record holds one with defaults
  // and one with values.
  bracket.thimbles.resize(2);
  bracket.thimbles[1].factors[2] = HPunctureShelfSpec::HThimble::HFactor(30, 10, 45, 1, true);
  HGrayMapValue gray;
  gray.selection = 2;
  for (int i = 0; i < 256; ++i) gray.entries[1].curve[i] = static_cast<uint8_t>(255 - i);
  HColorMapState map{1, 3, 2};

  // Writes the record under tag 1 and stores it twice with different first bytes. The low four
  // bits hold the record kind, 0 to 11, and bit 4 asks for the lazy reading: kind 11 becomes 11 |
  // 0x10 = 27.
  auto put = [](uint8_t kind, const char* name, auto& record) {
    HDataSet set(TAG_KIND_INT);
    record.WriteElement(&set, 1);
    Put("image_param_records", name, Prefixed(kind, DataSetBytes(set)));
    // The same with large values left in the file when read.
    Put("image_param_records", std::string(name) + "_lazy", Prefixed(static_cast<uint8_t>(kind | 0x10), DataSetBytes(set)));
  };
  HBCImgParaRec bc;
  bc.SetByParaId(1913, 0x00A00020);
  // Parameters that are objects travel through the same integer argument as plain numbers, as the
  // address of the object. The bracket therefore has to be alive during this call.
  bc.SetByParaId(2039, reinterpret_cast<intptr_t>(&bracket));
  put(0, "bc_image", bc);
  // A line range beyond every whole number, as the fuzzer once found it.
  HBCImgParaRec far;
  far.bLineRange[1] = -1.27e31f;
  put(0, "bc_line_range_beyond_int", far);
  HBCDispParaRec bcd;
  bcd.SetByParaId(2257, reinterpret_cast<intptr_t>(&gray));
  bcd.SetByParaId(2296, reinterpret_cast<intptr_t>(&map));
  put(1, "bc_display", bcd);
  HAMImgParaRec ami;
  ami.SetByParaId(1981, 2);
  put(2, "am_image", ami);
  HAMDispParaRec amd;
  amd.lineSet.lines[0] = {1, 1, 1, 20.5f, {{10.0, 12.0}, {30.5, 40.0}}};
  put(3, "am_display", amd);
  HMImgParaRec mi;
  mi.SetByParaId(1894, 4);
  put(4, "m_image", mi);
  HMDispParaRec md;
  md.trace[0] = 9;
  put(5, "m_display", md);
  HPwImgParaRec pw;
  pw.SetByParaId(1948, 3);
  put(6, "pw_image", pw);
  HCwImgParaRec cw;
  put(7, "cw_image", cw);
  HDopDispParaRec dd;
  dd.SetByParaId(2421, reinterpret_cast<intptr_t>(&gray));
  put(8, "zivudid_display", dd);
  HECGImgParaRec ecg;
  ecg.SetByParaId(1980, 1);
  put(9, "ecg_image", ecg);
  HECGDispParaRec ecgd;
  put(10, "ecg_display", ecgd);
  SeedTraces traces;
  // The trace source is set for the whole class and not for one record. It has to be in place
  // before the traces are captured, and it is taken away again at the end because it points to a
  // local object.
  HWVImgParaRec::SetTraceSource(&traces);
  HWVImgParaRec wv;
  const uint8_t state[40] = {1, 2, 3};
  wv.SetEngineState(state, sizeof state);
  wv.CaptureStoredTraces();
  put(11, "wide_view", wv);
  HWVImgParaRec::SetTraceSource(nullptr);

  std::vector<uint8_t> record;
  bracket.Write(record);
  // The three bracket seeds differ in their first byte: 0 for a bare record, 1 for a probe's table
  // and 2 for an element in a data set.
  Put("biopsy_brackets", "record", Prefixed(0, record));
  Bytes table(kProbeBracketTableBytes, 0);
  table[0] = 1;
  std::memcpy(&table[1], "NEEDLE-A", 8);
  table[37] = 1;  // one channel, every factor 0 within 0..0
  // The first byte of the record at index 2 is set while the one at index 1 stays zero, so the
  // table has a gap between two used records.
  table[2 * kProbeBracketRecordBytes] = 1;
  Put("biopsy_brackets", "table", Prefixed(1, table));
  HDataSet set(TAG_KIND_INT);
  bracket.WriteElement(&set, 87);
  Put("biopsy_brackets", "element", Prefixed(2, DataSetBytes(set)));
}

void Pictures() {
  // A picture of 8 x 6 pixels with three bytes each, 144 bytes in all. The formats and the
  // lossless stream below are made from the same pixels.
  Bytes rgb(8 * 6 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 11);
  const char* const kNames[] = {"bmp", "jpg", "tif", "png", "gif"};
  // The position in the name list is also the selector byte, so a new format must not be inserted
  // in the middle. The lossless JPEG stream follows with 5. A format that cannot be created or
  // saved is skipped.
  for (uint8_t k = 0; k < 5; ++k) {
    const std::string path = std::string("D:\\picture.") + kNames[k];
    std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path.c_str()));
    if (!file || !file->SetPixels(8, 6, 24, rgb.data()) || !file->Save(path.c_str())) continue;
    Put("picture_readers", std::string("ours.") + kNames[k], Prefixed(k, ReadHost(g_root + "/D/picture." + kNames[k])));
  }
  std::vector<uint8_t> lossless;
  if (HJpegLossless::Encode8(rgb.data(), 8, 6, 3, 1, 0, lossless)) Put("picture_readers", "ours.ljpeg", Prefixed(5, lossless));
}

void Thumbnails() {
  std::filesystem::create_directories(g_root + "/D/T");
  // The factories have to be registered before the image list is used, since it opens the pictures
  // by file.
  RegisterImageFactories();
  Bytes rgb(40 * 30 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 5);
  for (const char* name : {"a.bmp", "b.bmp"}) {
    HBmpFile bmp;
    if (!bmp.SetPixels(40, 30, 24, rgb.data()) || !bmp.Save((std::string("D:\\T\\") + name).c_str())) return;
  }
  {
    HDBImageList list;
    list.SetFolder("D:\\T");
    list.OpenStore();
    // Each picture is requested once and released at once. The request is made for the sake of the
    // store file, and the image itself is not used.
    for (const char* name : {"a.bmp", "b.bmp"}) list.ReleaseImage(list.GetImage(name));
    // The store is closed, and the list destroyed at the end of the block, before the store file
    // is read.
    list.CloseStore();
  }
  Bytes store = ReadHost(g_root + "/D/T/Thumbs.dbu");
  if (!store.empty()) Put("thumbnail_store", "two_thumbnails", store);
}

// Pattern records as the target splits them (first byte: where the second begins).
void Patterns() {
  const Bytes a = {3, 0, 0, 0, 0x12, 0, 0x56, 0x34, 4, 0, 6, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 2, 0, 2, 0, 2, 0};
  const Bytes b = {1, 0, 0, 0, 0, 0, 0xFF, 0, 4, 0, 6, 0, 0, 0, 0, 0, 2, 0, 2, 0};
  // The split is given as a fraction of 256. With 28 and 20 bytes it is 256 * 29 / 49 = 151, and
  // 151 / 256 of the 48 bytes that follow is 28.3, which cuts down to 28, the start of the second
  // record. The added ones matter: 256 * 28 / 48 = 149 would lead to 27.9 and cut one byte too
  // early.
  Bytes seed = {static_cast<uint8_t>(256 * (a.size() + 1) / (a.size() + b.size() + 1))};
  seed.insert(seed.end(), a.begin(), a.end());
  seed.insert(seed.end(), b.begin(), b.end());
  Put("pattern_records", "two_records", seed);
}

}  // namespace

// The ultrasound regions of an image file: a B and a spectral region, one
// region with its texts, and an empty list; each in memory and left on file.
void UsRegions() {
  HUsRegion regions[2];
  // Fills in what both regions share. They span the same columns, 160 to 799, and the rows of the
  // second begin at 540, right after the last row of the first.
  const auto area = [](HUsRegion& r, uint16_t format, uint16_t type, int32_t top, int32_t bottom) {
    r.spatialFormat = format;
    r.dataType = type;
    r.flags = 1;
    r.minX = 160;
    r.minY = top;
    r.maxX = 799;
    r.maxY = bottom;
  };
  area(regions[0], 1, 1, 60, 539);
  regions[0].unitsX = regions[0].unitsY = 3;
  // Units of 3 are centimetres, so the 640 columns cover 640 * 0.0125 = 8 cm. Column 320 is given
  // the value 4, which is 320 * 0.0125, and the region's left edge therefore lies at 0.
  regions[0].deltaX = regions[0].deltaY = 0.0125;
  regions[0].referenceX = 320;
  regions[0].referenceValueX = 4;
  area(regions[1], 3, 3, 540, 739);
  // The spectral region has seconds across and centimetres per second upwards. Its 640 columns of
  // 0.004 s make 2.56 s.
  regions[1].unitsX = 4;
  regions[1].unitsY = 7;
  regions[1].deltaX = 0.004;
  regions[1].deltaY = 0.75;
  regions[1].referenceY = 67;
  regions[1].referenceValueY = 50;
  std::snprintf(regions[1].probeName, sizeof regions[1].probeName, "LV-5");
  std::snprintf(regions[1].examMode, sizeof regions[1].examMode, "Cardiac");
  const struct {
    const char* name;
    int32_t count;
  } lists[] = {{"b_and_pw", 2}, {"empty", 0}};
  for (const auto& l : lists) {
    HDataSet set(TAG_KIND_INT);
    WriteUsRegionList(&set, kUsRegionFileTag, regions, l.count);
    // The byte 16 goes directly before the data set, and the mode byte is put in front of both. A
    // seed thus starts with 0, 16 for the values in memory or 1, 16 for the values left on file.
    Bytes bytes = Prefixed(16, DataSetBytes(set));
    Put("us_regions", l.name, Prefixed(0, bytes));
    Put("us_regions", std::string(l.name) + "_lazy", Prefixed(1, bytes));
  }
}

// The annotation groups of an image file as its reader meets them: a body
// block with a custom and a standard definition, comments of every kind,
// and both empty.
void AnnotationRecords() {
  HBodyMarkFileBlock marks;
  HBodyMarkFileDef custom;
  custom.id = 10002;
  custom.probe = true;
  custom.probeX = 20;
  custom.probeY = 27;
  custom.direction = 9;
  custom.picture = HPointListPicture::Make(56, 70, 0, 0, 0);
  // Ten points from (0, 0) to (45, 54), all inside the picture of 56 x 70.
  for (int32_t i = 0; i < 10; ++i) HPointListPicture::AddPoint(custom.picture, i * 5, i * 6);
  custom.name = "2.25.4242";
  marks.defs.push_back(custom);
  // Copied from the custom definition and then given another number and no name, so the two
  // records differ in just the fields that tell a standard mark from a custom one.
  HBodyMarkFileDef dog = custom;
  dog.id = 6;
  dog.name.clear();
  marks.defs.push_back(dog);
  marks.placements.push_back({0, 0, 30, 400});
  HCommentRecords comments;
  comments.texts.push_back({408, 240, 0, "Liver"});
  comments.arrows.push_back({400, 260, 23, 2});
  HCommentTraceRecord trace;
  trace.points = {{1, 2}, {3, 4}, {5, 6}};
  comments.traces.push_back(trace);
  const struct {
    const char* name;
    HBodyMarkFileBlock marks;
    HCommentRecords comments;
  } seeds[] = {{"both", marks, comments}, {"empty", {}, {}}};
  for (const auto& seed : seeds) {
    HDataSet set(TAG_KIND_INT);
    // release() gives up the unique_ptr's hold on the group, which belongs to the data set from
    // then on. The body-mark block is added before the comment group.
    set.AddChild(HAnnotationFile::BuildBodyMarkBlock(seed.marks).release());
    set.AddChild(HAnnotationFile::BuildCommentGroup(seed.comments).release());
    Put("annotation_records", seed.name, Prefixed(0, DataSetBytes(set)));
  }
}

// A still's measurement group: a line, an ellipse and a closed outline
// measured on the small screen with a result group of a float and one of an
// OB value; and the rulers alone.
void MeasGraphics() {
  FuzzCaliperScreen& screen = FuzzCaliperScreen::Get();
  // Replays a user's input on a new ruler: for every point the cursor is moved there and the point
  // is then set. The method code decides which ruler is created and so how many points it needs.
  // The caller owns the ruler and has to keep it until its measurements have been written.
  auto measured = [&](int32_t method, std::initializer_list<HPoint> sets) {
    HRulerRequest r;
    r.methodCode = method;
    std::unique_ptr<HRuler> ruler(CreateCaliperRuler(screen.screen, &screen.view, r));
    for (HPoint p : sets) {
      ruler->MoveTo(p.x, p.y);
      ruler->SetPoint(p.x, p.y);
    }
    return ruler;
  };
  auto line = measured(1, {HPoint(30, 40), HPoint(90, 120)});
  auto oval = measured(5, {HPoint(100, 60), HPoint(160, 60), HPoint(160, 60)});
  auto trace = measured(6, {HPoint(40, 30)});
  // The outline is drawn by moving only. After the first set point the moves add the corners, and
  // one more set point at the last position ends it.
  for (HPoint p : {HPoint(120, 30), HPoint(120, 100), HPoint(40, 100)}) trace->MoveTo(p.x, p.y);
  trace->SetPoint(40, 100);
  std::vector<HMeasResultGroup> groups(2);
  for (size_t i = 0; i < groups.size(); ++i) {
    groups[i].id = static_cast<int32_t>(i + 1);
    groups[i].valid = 1;
    groups[i].operationIds = {7};
    HMeasResultItem item;
    item.key = std::make_unique<std::string>("100368_100043");
    item.label = std::make_unique<std::string>(i == 0 ? "Area" : "OB Cat BD");
    item.unit = 3001;
    item.properties = {{3, 4}};
    // The obstetric value is built from the address of this number, so it is declared outside the
    // branch that uses it.
    const HFloatMeasValue bd(2.0f);
    if (i == 0) item.value = std::make_unique<HFloatMeasValue>(0.14f);
    else item.value = std::make_unique<HOBDataValue>(&bd, OBGaPair{43, 0}, OBDateState{}, OBDerivedValue{}, OBDerivedValue{});
    // The item holds its texts and its value through unique_ptr, so it can be moved into the group
    // but not copied.
    groups[i].items.push_back(std::move(item));
  }
  HDataSet set(TAG_KIND_INT);
  HMeasGraphicsFile::Write(MeasurementsOf({line.get(), oval.get(), trace.get()}), groups, &set);
  Put("meas_graphics", "calipers_and_results", DataSetBytes(set));
  HDataSet rulers(TAG_KIND_INT);
  // The same line and outline as before, now with an empty list of result groups, so the reader
  // also meets rulers without results.
  HMeasGraphicsFile::Write(MeasurementsOf({line.get(), trace.get()}), {}, &rulers);
  Put("meas_graphics", "rulers", DataSetBytes(rulers));
  // The spectral rulers: a velocity, a hand-traced envelope, a deceleration
  // slope and a pressure half-time.
  auto velocity = measured(18, {HPoint(50, 60)});
  auto envelope = measured(32, {HPoint(20, 80)});
  for (HPoint p : {HPoint(30, 50), HPoint(45, 70), HPoint(70, 90)}) envelope->MoveTo(p.x, p.y);
  envelope->SetPoint(70, 90);
  auto slope = measured(36, {HPoint(30, 40), HPoint(60, 50)});
  auto halfTime = measured(37, {HPoint(30, 40), HPoint(50, 40)});
  HDataSet spectral(TAG_KIND_INT);
  HMeasGraphicsFile::Write(MeasurementsOf({velocity.get(), envelope.get(), slope.get(), halfTime.get()}), {}, &spectral);
  Put("meas_graphics", "spectral_rulers", DataSetBytes(spectral));
  // The heart's and vessels' rulers: a traced ventricle with its discs, a
  // PISA line with its half circle and three wall thicknesses.
  auto ventricle = measured(39, {HPoint(60, 120)});
  for (HPoint p : {HPoint(70, 60), HPoint(90, 30), HPoint(110, 60), HPoint(120, 120)}) ventricle->MoveTo(p.x, p.y);
  // The first of these ends the trace at its last point, and the second sets the apex at (90, 30),
  // the topmost of the traced points.
  ventricle->SetPoint(120, 120);
  ventricle->SetPoint(90, 30);
  auto pisa = measured(81, {HPoint(100, 80), HPoint(100, 50)});
  // Three pairs, each straight above one another at the same column: 60 to 66, 65 to 72 and 70 to
  // 78, hence thicknesses of 6, 7 and 8 pixels.
  auto imt = measured(17, {HPoint(80, 60), HPoint(80, 66), HPoint(85, 65), HPoint(85, 72), HPoint(90, 70),
                           HPoint(90, 78)});
  HDataSet heart(TAG_KIND_INT);
  HMeasGraphicsFile::Write(MeasurementsOf({ventricle.get(), pisa.get(), imt.get()}), {}, &heart);
  Put("meas_graphics", "heart_rulers", DataSetBytes(heart));
  // A spline through an envelope's points, and the M strip's vertical
  // distance and slope.
  auto spline = measured(33, {HPoint(20, 80), HPoint(35, 50), HPoint(55, 70), HPoint(80, 85)});
  // The last point is set a second time without a move in between, which ends the spline.
  spline->SetPoint(80, 85);
  auto distance = measured(8, {HPoint(60, 30), HPoint(60, 90)});
  // 12 pixels across and 96 down, a slope of 8.
  auto mSlope = measured(10, {HPoint(40, 20), HPoint(52, 116)});
  HDataSet timeLine(TAG_KIND_INT);
  HMeasGraphicsFile::Write(MeasurementsOf({spline.get(), distance.get(), mSlope.get()}), {}, &timeLine);
  Put("meas_graphics", "spline_and_m_rulers", DataSetBytes(timeLine));
  // The automatic IMT's region with its two traces, ended beside it.
  auto region = measured(82, {HPoint(100, 75), HPoint(190, 10)});
  HDataSet imtRegion(TAG_KIND_INT);
  HMeasGraphicsFile::Write(MeasurementsOf({region.get()}), {}, &imtRegion);
  Put("meas_graphics", "imt_region", DataSetBytes(imtRegion));
}

// Body-mark export files: the common store's block as an export holds it
// (a user mark in the user library), and one of another store.
// The simulated volume probe's packages (16 lines of 32 samples) over a
// little more than one sweep, as fuzz_volume_slices reads them: the mode
// byte, then each package with its 16-bit length.
void VolumeSlices() {
  for (const bool fourD : {false, true}) {
    // Time passes only through Advance, so the packages do not depend on how fast the tool runs.
    // Each mode gets a new clock and a new probe.
    HOperationSystem::HStepClock clock;
    HSimVolumeProbeConfig config;
    config.lines = 16;
    config.samples = 32;
    HSimVolumeProbe probe(config, clock);
    probe.Start(30, 0, fourD);
    Bytes b{static_cast<uint8_t>(fourD ? 1 : 0)};
    const int64_t sweeps = fourD ? 2 : 1;
    // The bound is inclusive and one slice period is added, so the recording runs slightly past
    // the last sweep. If a sweep lasted ten slice periods, a 3D recording would take twelve steps,
    // and the reader would see a sweep end and the next one begin.
    for (int64_t t = 0; t <= probe.SweepPeriodUs() * sweeps + probe.SlicePeriodUs(); t += probe.SlicePeriodUs()) {
      clock.Advance(probe.SlicePeriodUs());
      for (const Bytes& package : probe.TakePackages()) {
        // The length is stored low byte first, unlike the one put before the P-DATA PDUs, which
        // has the high byte first.
        b.push_back(static_cast<uint8_t>(package.size() & 0xFF));
        b.push_back(static_cast<uint8_t>(package.size() >> 8));
        b.insert(b.end(), package.begin(), package.end());
      }
    }
    Put("volume_slices", fourD ? "sweeps_4d" : "sweep_3d", b);
    // The same packages for a window inside the lines.
    b[0] = static_cast<uint8_t>(b[0] | 2);
    // The packages are unchanged and only bit 1 of the mode byte has been added: 0 becomes 2 for
    // 3D and 1 becomes 3 for 4D.
    Put("volume_slices", fourD ? "window_4d" : "window_3d", b);
  }
}

// The render engine's state of two small grids (a ramp and a single
// voxel), as an image file keeps a volume's raw data.
void VolumeRawData() {
  const struct {
    const char* name;
    int32_t nx, ny, nz;
  } grids[] = {{"ramp_6x5x4", 6, 5, 4}, {"one_voxel", 1, 1, 1}};
  for (const auto& g : grids) {
    HVolumeGrid grid;
    // Resize gives the voxel array its size, so it has to come before the loop that fills it.
    grid.Resize(g.nx, g.ny, g.nz);
    // The ramp wraps at 256: voxel 36 is 252 and voxel 37 is 3. The grid with one voxel holds just
    // the value 0.
    for (size_t i = 0; i < grid.voxels.size(); ++i) grid.voxels[i] = static_cast<uint8_t>(i * 7);
    // The spacing and the origin are changed along different axes, so a reader that mixes up axes
    // or fields gets a different grid.
    grid.spacingMm[2] = 0.5F;
    grid.originMm[0] = -3.0F;
    HVolumeRenderEngineAdapter adapter;
    adapter.SetGrid(grid);
    Bytes b;
    adapter.GetEngineState(b);
    Put("volume_raw_data", g.name, b);
  }
}

void BodyMarkExports() {
  {
    HPointList picture = HPointListPicture::Make(8, 8, 0, 0, 0);
    HPointListPicture::AddPoint(picture, 2, 3);
    // The definition goes into the pool first, because the library entry below is made from the
    // pointer that the pool returns for its number.
    HBodyMarkDefPool::Instance().Add(std::make_unique<HBodyMarkDefCustom>(10002, true, 2, 2, 4, picture, "Paw"));
    HBodyMarkLibPool::Instance()
        .Find(HBodyMarkLibPool::kUserLibraryId)
        ->AddDef(HBodyMarkDefPool::Instance().Find(10002), -1, false);
    HBodyMarkPresetCommonSvr store(nullptr, 0, HBodyMarkDataExport::kServerId);
    std::vector<uint8_t> bytes;
    if (store.ExportCustom(bytes)) Put("body_mark_export", "store2053", bytes);
    // The library is taken down before the definitions, since its entry was made from a definition
    // in the other pool. Both pools are shared by the whole program, and clearing them leaves
    // nothing of the user mark to later functions.
    HBodyMarkLibPool::Destroy();
    HBodyMarkDefPool::Destroy();
  }
  // A store with another number and name, put through the same serialiser, gives a file in the
  // export layout that does not hold body marks.
  HPlainDataServer other(nullptr, 0, 2052, "CommentPreset", nullptr, nullptr);
  std::vector<uint8_t> bytes;
  if (HBodyMarkDataExport::SerializeBodyMarkData(other, bytes)) Put("body_mark_export", "store2052", bytes);
}

// AVI files as the cine export writes them: Motion-JPEG and uncompressed,
// with one frame and with a few.
void AviFiles() {
  struct Seed {
    const char* name;
    int32_t width, height, frames, rate;
    bool jpeg;
  } const kSeeds[] = {{"mjpg_3", 16, 8, 3, 35, true}, {"mjpg_1", 24, 16, 1, 25, true}, {"raw_2", 4, 3, 2, 10, false}};
  for (const Seed& seed : kSeeds) {
    // The frame count is fixed when the file is created, so the loop below has to write exactly
    // that many frames.
    HAviFile file(seed.width, seed.height, seed.frames, seed.rate, 0, 0, seed.jpeg ? HFourCC("MJPG") : HFourCC::Zero());
    if (!file.Open("D:\\seed.avi", false) || !file.WriteHeader()) continue;
    bool ok = true;
    for (int32_t f = 0; ok && f < seed.frames; ++f) {
      std::vector<uint32_t> px(size_t(seed.width) * size_t(seed.height));
      // Each pixel raises the three colour bytes by 1, 2 and 3, and each frame adds 0x30 to the
      // highest of them. Pixel 5 of frame 1 is 0x050A0F + 0x300000 = 0x350A0F.
      for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint32_t>(i * 0x010203u + uint32_t(f) * 0x300000u);
      ok = file.WriteFrame(HImage(seed.width, seed.height, px.data()));
    }
    // A seed is kept only if every frame was written and the file was finished and closed, in that
    // order. The next entry of the table uses the same file name again.
    if (ok && file.Finish() && file.Close()) Put("avi_files", seed.name, ReadHost(g_root + "/D/seed.avi"));
  }
}

// Study, series and image answers as an archive sends them (first byte: the
// level; bit 2 saves them twice), with opened and unopened sequences.
void QueryAnswers() {
  DcmDataset study;
  study.PutString(0x0008, 0x0052, "STUDY");
  // A person name may have up to three groups separated by equals signs. Here the first is filled
  // and the other two hold no letters.
  study.PutString(0x0010, 0x0010, "Rex^Bello^Quincy=^=");
  study.PutString(0x0010, 0x0020, "VET-1");
  study.PutString(0x0010, 0x0040, "F");
  study.PutString(0x0008, 0x0020, "20240105");
  // The birth date has dashes and falls on a leap day, while the study date above is in the plain
  // eight-digit form, so the reader meets both spellings.
  study.PutString(0x0010, 0x0030, "2020-02-29");
  study.PutString(0x0020, 0x000D, "1.2.3");
  study.PutString(0x0010, 0x1030, "42.5");
  auto* one = new DcmSequenceOfItems(DcmTag(0x0008, 0x1032, EVR_SQ), 0);
  auto* item = new DcmItem();
  item->PutString(0x0008, 0x0100, "C1");
  // A sequence within the item of another sequence, so the reader has to go down two levels to
  // reach the text.
  auto* nested = new DcmSequenceOfItems(DcmTag(0x0040, 0xA170, EVR_SQ), 0);
  auto* inner = new DcmItem();
  inner->PutString(0x0008, 0x0104, "Purpose");
  nested->Append(inner);
  item->Insert(nested, true);
  one->Append(item);
  study.Insert(one, true);
  auto* two = new DcmSequenceOfItems(DcmTag(0x0008, 0x1110, EVR_SQ), 0);
  for (int i = 0; i < 2; ++i) {
    auto* ref = new DcmItem();
    ref->PutString(0x0008, 0x1155, ("1.9." + std::to_string(i)).c_str());
    two->Append(ref);
  }
  study.Insert(two, true);
  DcmDataset series;
  series.PutString(0x0008, 0x0060, "US");
  series.PutString(0x0020, 0x000E, "1.2.3.4");
  series.PutString(0x0020, 0x0011, "7");
  series.PutString(0x0020, 0x1209, "12");
  DcmDataset image;
  image.PutString(0x0008, 0x0016, "1.2.840.10008.5.1.4.1.1.6.1");
  image.PutString(0x0008, 0x0018, "1.2.3.4.5");
  image.PutString(0x0020, 0x0013, "5");
  image.PutUint16(0x0028, 0x0010, 480);
  for (int32_t xfer : {EXS_LittleEndianImplicit, EXS_LittleEndianExplicit}) {
    const std::string x = std::to_string(xfer);
    Put("dicom_query_answers", "study_" + x, Prefixed(0, Encode(study, xfer)));
    // Level 0 with bit 2 set makes 4, which has the study answer saved twice. The series and image
    // answers carry levels 1 and 2.
    Put("dicom_query_answers", "study_twice_" + x, Prefixed(4, Encode(study, xfer)));
    Put("dicom_query_answers", "series_" + x, Prefixed(1, Encode(series, xfer)));
    Put("dicom_query_answers", "image_" + x, Prefixed(2, Encode(image, xfer)));
  }
}

// The stand-in drive's answers to the commands of the storage answers
// target, in its order: status, sense length, then the sense or the answer.
void StorageAnswers() {
  // The drive keeps its contents in a file below the scratch directory, so they disappear with it
  // at the end of main.
  HSimStorageDrive drive(g_root + "/probe.img", 'S', 90, 4096, 9);
  std::vector<std::unique_ptr<CStDdiApi>> commands;
  // The answers carry no mark of the command they belong to. The order here is the only link to
  // the target, so a command has to be added or moved in both places.
  commands.push_back(std::make_unique<CStScsiInquiry>());
  commands.push_back(std::make_unique<CStReadCapacity>());
  commands.push_back(std::make_unique<CStGetStatus>());
  commands.push_back(std::make_unique<CStGetLogicalMediaInfo>(1, 0));
  commands.push_back(std::make_unique<CStGetLogicalDriveInfo>(1, 11, 64));
  commands.push_back(std::make_unique<CStGetLogicalTable>(3));
  commands.push_back(std::make_unique<CStRead>(1, 1, 512));
  Bytes answers;
  for (auto& c : commands) {
    // Prepare comes before the command block and its length are read.
    c->Prepare();
    CStPassThrough request;
    request.cdbLength = c->BlockLength();
    std::memcpy(request.cdb, c->CommandArray().Data(), c->BlockLength());
    // The data buffer has the size the command expects and starts out as zeros, so bytes the drive
    // does not fill have a fixed value.
    request.data.assign(c->ResponseLength(), 0);
    drive.Answer(request);
    answers.push_back(request.status);
    answers.push_back(request.senseLength);
    // A status other than zero is followed by the sense bytes, and a zero status by the data. The
    // sense length is written in both cases, so the reader has to look at the status first to know
    // what comes next.
    if (request.status) answers.insert(answers.end(), request.sense, request.sense + request.senseLength);
    else answers.insert(answers.end(), request.data.begin(), request.data.end());
  }
  Put("storage_answers", "stand_in", answers);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer OUTDIR\n");
    return 2;
  }
  g_out = argv[1];
  // mkdtemp replaces the six X in place, so the template has to be an array that can be written
  // to.
  char tmpl[] = "/tmp/halcyra-seeds-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_root = tmpl;
  std::filesystem::create_directories(g_root + "/D");
  HHostPath::SetRoot(g_root);
  // The platform layer and the data dictionary have to be ready before the first DICOM object is
  // written, so both come before DataSets.
  MyDcmPALFactory::Install();
  DcmDict::Instance().Load(true);
  DataSets();
  Files();
  PixelStreams();
  DicomDir();
  Conversations();
  Presets();
  TaggedDataSets();
  ImageRecords();
  Pictures();
  Thumbnails();
  Patterns();
  MetaData();
  PictureRecords();
  MeasPoolPresets();
  ReportTemplateStore();
  AnnotationRecords();
  UsRegions();
  MeasGraphics();
  BodyMarkExports();
  VolumeSlices();
  VolumeRawData();
  AviFiles();
  QueryAnswers();
  StorageAnswers();
  std::error_code ec;
  // The error code keeps a failed removal from throwing. The seeds lie in g_out, so removing the
  // scratch tree does not touch them.
  std::filesystem::remove_all(g_root, ec);
  return 0;
}
