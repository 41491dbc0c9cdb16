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
class IDcmFile;
class IDcmMemoryHandle;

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
  // An image whose raw frames (its own layout) are in a file already; the
  // file becomes its raw file and goes with the object. Without a file, one
  // of attributes only. False, and nothing taken, for frames this object
  // cannot read (not 8 or 16 bits, not one or three samples).
  bool AddRawImage(std::unique_ptr<DcmDataset> dataset, const DcmFrmDataStruct::DcmID& id, const std::string& raw);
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
  // What the file being added holds, read from its attributes (the reader
  // keeps where its Pixel Data value lies).
  struct FileTempImgParam {
    std::string path;
    std::string transferSyntax;
    int32_t byteOrder = 1;  // 1 little endian, 2 big endian
    std::string pixelVR;
    uint32_t columns = 0, rows = 0, samples = 0, frames = 0;
    std::string photometric;
    uint32_t planar = 0;
    uint32_t bitsAllocated = 0;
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
  // Its pixel layout, from its attributes; while a file is added, also what
  // the file holds (m_pCurFileTempImgParam).
  void ReadFileImageParam(DcmNodeData& image, DcmMRead* reader = nullptr);
  // Color for three samples, else Gray.
  static uint32_t GetNodeColorType(const DcmNodeData& image);
  // The raw file is the request for the image's own colour type.
  static void RegisterRGBTmpFile(DcmNodeData& image);
  // Every file made for the image, then its folders as far as they are empty.
  void DeleteTmpFiles(const DcmNodeData& image);
  // Made on first need, for deleting files (under the lock).
  IDcmFile* File();
  TmpFileShareParam Resolve(const DcmNodeData& image, const TmpFileShareParam& request) const;
  const DcmFileSharePath* Find(const DcmNodeData& image, const TmpFileShareParam& resolved) const;
  const DcmFileSharePath* Prepare(DcmNodeData& image, const TmpFileShareParam& resolved);
  bool BuildTmpFile(DcmNodeData& image, const TmpFileShareParam& resolved, const std::string& path);

  DcmFrmDataStruct::DcmID m_rootId;
  std::vector<DcmNodeData> m_images;
  IDcmCriticalSection* m_pLock;
  IDcmMemoryHandle* m_pMemHandle;  // allocates the frames handed out
  IDcmFile* m_pFile = nullptr;
  // Every file collected from the paths given, in order.
  std::vector<std::string> m_vFilePaths;
  // Only while a file is being added.
  std::unique_ptr<FileTempImgParam> m_pCurFileTempImgParam;
  bool m_bDeleteTmpFiles = true;
};

// Writes the data set (taken over) as a DICOM file in explicit little endian,
// making the folders on its way; false when the file could not be written.
bool WriteDicomFile(DcmDataset* dataset, const std::string& path);
// The same, saying why it failed: category "PAL_FILE_ERROR" with the
// platform file's code when the file could not be made, written or closed,
// else "DICOM ERR" with 36 (no data set) or 16 (the data set not written).
bool WriteDicomFile(DcmDataset* dataset, const std::string& path, std::string& category, int32_t& code);

// The images of an application tree that names no files. The tree is
// copied: each node's identifier, level and attributes (as a DICOM data
// set). Its leaves, in pre-order, are the images, each with the attributes
// of the levels above it that it does not carry itself (its own first). An
// image node's pixel file is taken over from the tree as that image's raw
// file: nothing is read into memory or written again.
class DcmFileShareData : public DcmFileParameterShareData {
 public:
  explicit DcmFileShareData(DcmAppTree* tree);
  // An empty one (the flag is unused).
  explicit DcmFileShareData(bool unused) : DcmFileParameterShareData(std::vector<std::string>()) { (void)unused; }
  ~DcmFileShareData() override;
  DcmFileShareData(const DcmFileShareData&) = delete;
  DcmFileShareData& operator=(const DcmFileShareData&) = delete;
  int32_t GetImageNum() override;
  // The length of the image's Pixel Data value, when it has one, is that of
  // exactly its frames (or undefined); otherwise the last error is 2.
  static bool CheckPixelLength(DcmDataset& image, uint64_t length);

 private:
  // One node of the copy.
  struct DcmTreeNodeData {
    DcmFrmDataStruct::DcmID id;
    int32_t m_NodeType = 5;
    std::unique_ptr<DcmDataset> dataset;
    // The application node's pixel file ("" when it has none).
    std::string m_pRGBTmpFilePath;
    PixelDataImpl* pixel = nullptr;  // the application's, while copying
  };
  using DcmShareTree = HMultiTree<DcmTreeNodeData*>;
  // The application node as the last child of the copy of its parent (the
  // root's copy when parent is null), then its children.
  DcmShareTree::Node* CopyAppNode(DcmAppTreeNode* app, DcmShareTree::Node* parent);
  void CopyAppChildren(DcmAppTreeNode* app, DcmShareTree::Node* copy);
  // Makes the leaf an image; false when it is left out. Only a pixel file
  // counts as pixels (the data manager keeps none in memory).
  bool AddLeaf(DcmShareTree::Node* leaf);

  DcmShareTree::Node* m_pRoot = nullptr;
  int32_t m_nImgNum = 0;  // the leaves made images
};
