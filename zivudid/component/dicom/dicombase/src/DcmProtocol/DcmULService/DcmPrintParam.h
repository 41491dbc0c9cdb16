#pragma once
// The records of one basic print job: a print session with its settings,
// holding film boxes, each holding one image box per image of the job.
#include <cstdint>
#include <string>

#include "zivudid/component/dicom/dicombase/src/Framework/DcmPrintServiceParam.h"

class DcmShareData;

// A doubly linked list of records. An owning list destroys its records when
// it is cleared or destroyed.
template <typename T>
class DcmPrintList {
 public:
  struct Node {
    Node* next = nullptr;
    Node* prev = nullptr;
    T* record = nullptr;
  };
  explicit DcmPrintList(bool owns = true) : m_owns(owns) {}
  ~DcmPrintList() { Clear(); }
  DcmPrintList(const DcmPrintList&) = delete;
  DcmPrintList& operator=(const DcmPrintList&) = delete;

  T* Append(T* record) {
    Node* n = new Node;
    n->record = record;
    n->prev = m_last;
    if (m_last) m_last->next = n;
    else m_first = n;
    m_last = n;
    m_current = n;
    ++m_count;
    return record;
  }
  void Clear() {
    Node* n = m_first;
    while (n) {
      Node* next = n->next;
      if (m_owns) delete n->record;
      delete n;
      n = next;
    }
    m_first = m_last = m_current = nullptr;
    m_count = 0;
  }
  Node* First() const { return m_first; }
  Node* Last() const { return m_last; }
  Node* Current() const { return m_current; }
  int32_t Count() const { return m_count; }
  // The record at a place of the list; null past its end.
  T* At(int64_t index) const {
    if (index < 0) return nullptr;
    Node* n = m_first;
    for (int64_t i = 0; n && i < index; ++i) n = n->next;
    return n ? n->record : nullptr;
  }

 private:
  Node* m_first = nullptr;
  Node* m_last = nullptr;
  Node* m_current = nullptr;
  int32_t m_count = 0;
  bool m_owns;
};

// What the print SCU learns about an image's pixels before it sends them.
struct DcmPrintImageInfo {
  uint16_t columns = 0;
  uint16_t rows = 0;
  uint8_t samplesPerPixel = 0;
  uint8_t highBit = 0;
  uint8_t bitsAllocated = 0;
  uint8_t bitsStored = 0;
  uint32_t m_nBufLen = 0;
  uint8_t* buffer = nullptr;  // not owned by the record
  uint8_t ownsBuffer = 0;
  std::string photometric;
  int16_t pixelRepresentation = 0;
};

class DcmImageBoxParam {
 public:
  explicit DcmImageBoxParam(const char* photometric);
  ~DcmImageBoxParam() = default;
  DcmImageBoxParam(const DcmImageBoxParam&) = delete;
  DcmImageBoxParam& operator=(const DcmImageBoxParam&) = delete;

  void SetImage(DcmShareData* provider, int32_t index) {
    m_imageProvider = provider;
    m_imageIndex = index;
  }
  bool HasImage() const { return m_imageProvider != nullptr && m_imageIndex >= 0; }

  DcmPrintImageInfo img_info;
  char m_reserved[65] = {};
  DcmShareData* m_imageProvider = nullptr;  // not owned
  int32_t m_imageIndex = -1;                // 0xFFFFFFFF: no image
  std::string m_transferSyntaxUID = "1.2.840.10008.1.2";
};

class DcmFilmBoxParam {
 public:
  static constexpr size_t kUIDLength = 64;
  DcmFilmBoxParam();
  ~DcmFilmBoxParam();
  DcmFilmBoxParam(const DcmFilmBoxParam&) = delete;
  DcmFilmBoxParam& operator=(const DcmFilmBoxParam&) = delete;

  // Appends the image box; the film box owns it from now on.
  DcmImageBoxParam* AddImageBox(DcmImageBoxParam* box);
  DcmPrintList<DcmImageBoxParam>* GetImageBoxList() const { return m_imageBoxes; }
  // Replaces the film box UID (at most 64 characters are kept).
  void SetFilmBoxUID(const char* uid);

  char m_filmBoxUID[kUIDLength + 1] = {};
  int16_t m_imagePositions = 0;
  uint8_t m_reserved[16] = {};
  DcmPrintList<DcmImageBoxParam>* m_imageBoxes = nullptr;
  // The image box instances the printer created for the current film box.
  DcmPrintList<std::string> m_vimg_instance_uid;
  std::string m_text;
  uint32_t m_imageBoxCounter = 0;
};

class DcmPrintSessionParam : public DcmFrmDataStruct::DcmPrintServiceParam {
 public:
  static constexpr size_t kUIDLength = 64;
  DcmPrintSessionParam();
  ~DcmPrintSessionParam() override;
  // Settings, film session UID and text are copied; film boxes are not.
  DcmPrintSessionParam(const DcmPrintSessionParam& other);
  DcmPrintSessionParam& operator=(const DcmPrintSessionParam& other);

  // Appends the film box; the session owns it from now on.
  DcmFilmBoxParam* AddFilmBox(DcmFilmBoxParam* box);
  DcmPrintList<DcmFilmBoxParam>& GetFilmBoxList() { return m_filmBoxes; }
  void SetFilmSessionUID(const char* uid);

  char m_filmSessionUID[kUIDLength + 1] = {};
  DcmPrintList<DcmFilmBoxParam> m_filmBoxes;
  int16_t m_filmBoxCount = 0;
  char m_text[256] = {};
};
