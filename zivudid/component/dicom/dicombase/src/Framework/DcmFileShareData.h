#pragma once
// The images of a transaction made from DICOM files: every file's frames are
// decoded once into a raw pixel file of its own below the framework's
// temporary folder, and each form a job sends them in (coded, grey or
// colour, cropped) is made once into a further file beside it, which every
// later job asking for that form reads. Pixels never live in the data sets;
// frames are read one at a time. All these files go with the object.
#include <memory>
#include <string>
#include <vector>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataManager.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFramework.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmToolkit.h"

class DcmDataset;
class DcmMRead;
class DcmPixelData;
class IDcmCriticalSection;

class DcmFileParameterShareData : public DcmShareData {
 public:
  // paths: DICOM files and folders (searched with their sub-folders), in
  // order. A path that is missing or a file that cannot be read as DICOM
  // adds no image.
  explicit DcmFileParameterShareData(const std::vector<std::string>& paths);
  ~DcmFileParameterShareData() override;
  DcmFileParameterShareData(const DcmFileParameterShareData&) = delete;
  DcmFileParameterShareData& operator=(const DcmFileParameterShareData&) = delete;

  int32_t GetImageNum() override;
  // A copy of the image's attributes without its transfer syntax; its Pixel
  // Data is a placeholder, the frames come from GetImageFrame.
  DcmDataset* GetImageDataset(int32_t imageIndex) override;
  // One frame in the form asked for, made first when no job asked for it yet.
  bool GetImageFrame(int32_t imageIndex, int32_t frameIndex, uint8_t*& frame, uint32_t& length,
                     const TmpFileShareParam& param) override;
  // Makes sure every image with pixels has its file for the request; false
  // when one cannot be made (a crop outside an image, a conversion of more
  // than 8 bits).
  bool PrepareTmpFile(const TmpFileShareParam& request);
  // Where the temporary files of image i lie ("" without pixels).
  std::string GetImageFolder(int32_t imageIndex);
  // The temporary files stay when the object goes (the argument is unused).
  bool KeepTmpFiles(bool unused);

 protected:
  // A subclass made without paths adds its own images, also while jobs
  // read the ones added before.
  void AddPaths(const std::vector<std::string>& paths);
  // An image made in memory (taken over), without a file of its own: its
  // native 8-bit pixels (grey or interleaved colour) go to its raw file.
  // False, and nothing added, for other pixels or a size that does not
  // match its attributes.
  bool AddDataset(std::unique_ptr<DcmDataset> dataset);
  bool TmpFilesKept() const { return !m_bDeleteTmpFiles; }

 private:
  // One image: its attributes, its raw frames' file and the files made
  // from it for each request.
  struct DcmNodeData {
    std::unique_ptr<DcmDataset> dataset;
    int32_t m_NodeType = Image_Node;
    DcmFrmDataStruct::DcmID id;
    std::string m_pRGBTmpFilePath;  // the decoded frames, one after another
    std::vector<DcmFileSharePath> files;
    int32_t frames = 0;
    DcmFrameLayout layout;
    std::string photometric;
    uint16_t bitsStored = 8;
  };
  // The listed files, and the files below the listed folders (searched
  // with their sub-folders), in order.
  static void CollectFiles(const std::vector<std::string>& paths, std::vector<std::string>& files);
  static void CollectFolder(const std::string& folder, std::vector<std::string>& files);
  // The data set of a DICOM file (one with its meta information), its
  // pixel values left in the file; null for anything else.
  static DcmDataset* ParseFile(DcmMRead& reader);
  void AddFile(const std::string& path);
  // A pixel value the reader left in the file, read into the element.
  static void ReadValueFromFile(const std::string& path, DcmPixelData& pixel, int32_t xfer);
  bool WriteRGBTmpFile(DcmNodeData& image, DcmMRead& reader);
  bool CreateRGBTmpFile(DcmNodeData& image, std::string& path);
  // Its pixel layout, from its attributes.
  static void ReadFileImageParam(DcmNodeData& image);
  // Color for three samples, else Gray.
  static uint32_t GetNodeColorType(const DcmNodeData& image);
  // The raw file is the request for the image's own colour type.
  static void RegisterRGBTmpFile(DcmNodeData& image);
  // Every file made for the image, then its folders as far as they are empty.
  static void DeleteTmpFiles(const DcmNodeData& image);
  TmpFileShareParam Resolve(const DcmNodeData& image, const TmpFileShareParam& request) const;
  const DcmFileSharePath* Find(const DcmNodeData& image, const TmpFileShareParam& resolved) const;
  const DcmFileSharePath* Prepare(DcmNodeData& image, const TmpFileShareParam& resolved);
  bool BuildTmpFile(DcmNodeData& image, const TmpFileShareParam& resolved, const std::string& path);

  DcmFrmDataStruct::DcmID m_rootId;
  std::vector<DcmNodeData> m_images;
  IDcmCriticalSection* m_pLock;
  bool m_bDeleteTmpFiles = true;
};

// Writes the data set (taken over) as a DICOM file in explicit little endian,
// making the folders on its way; false when the file could not be written.
bool WriteDicomFile(DcmDataset* dataset, const std::string& path);

// The images of an application tree that names no files: one per image node
// (level 4), its attributes joined with those of the levels above it (its
// own first), its pixels from the node's pixel file. Each image is written
// once as a file below the temporary folder and then shared as such.
class DcmFileShareData : public DcmFileParameterShareData {
 public:
  explicit DcmFileShareData(DcmAppTree* tree);
  // An empty one (the flag is unused).
  explicit DcmFileShareData(bool unused) : DcmFileParameterShareData(std::vector<std::string>()) { (void)unused; }
  ~DcmFileShareData() override;
  // The length of the image's Pixel Data value, when it has one, is that of
  // exactly its frames (or undefined); otherwise the last error is 2.
  static bool CheckPixelLength(DcmDataset& image, uint64_t length);

 private:
  std::string m_staging;  // the folder of the written images ("" when none)
  std::vector<std::string> m_staged;
};
