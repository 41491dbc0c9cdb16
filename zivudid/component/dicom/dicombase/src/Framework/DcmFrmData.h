#pragma once
// The framework's own form of DICOM data: a data set is a list of typed
// values, each under a 32-bit tag (group high, element low); a sequence holds
// items and every item leads to a data set. Ownership runs downwards only:
// a data set owns its values, a sequence its items, an owning item its data
// set. Pixel values may keep their bytes in a file and decode frames from it
// on request, so images never need to sit in memory whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class IDcmMemoryHandle;
class PixelDataImpl;

namespace DcmFrmDataStruct {

constexpr uint32_t kNoTag = 0xFFFFFFFFu;
constexpr uint32_t kPixelDataTag = 0x7FE00010u;

// Value kinds; the numbers are fixed (copies and conversions switch on them).
enum DataType : int32_t {
  kCharPtr = 0, kULong = 1, kUShort = 2, kDouble = 3, kTypeTag = 4, kVoid = 5, kComplex = 6,
  kPixel = 7, kNoKind = 8, kFloat = 9, kSLong = 10, kSShort = 11, kRaw = 12,
};

// One step down a nest path: the sequence to enter and the item in it.
struct DataNestRelation {
  uint32_t e_ParentDataType = kNoTag;
  uint32_t itemIndex = 0;
};
using NestPath = std::vector<DataNestRelation>;

class Data {
 public:
  Data() = default;
  Data(int32_t type, uint32_t tag) : m_tag(tag), m_type(type) {}
  Data(const Data& other) = default;
  Data& operator=(const Data&) = delete;
  virtual ~Data() = default;
  virtual void SetTag(uint32_t tag) { m_tag = tag; }
  virtual uint32_t GetTag() const { return m_tag; }
  // Itself when the tag is its own; the path matters only to sequences.
  virtual Data* FindByTag(uint32_t tag, NestPath* path);
  virtual const void* GetValue() const = 0;
  virtual uint32_t GetSize() const = 0;
  virtual int32_t GetType() const { return m_type; }
  virtual void SetType(int32_t type) { m_type = type; }

 private:
  uint32_t m_tag = kNoTag;
  int32_t m_type = kNoKind;
};

class CharPtrData : public Data {
 public:
  using Data::Data;
  virtual const char* GetText() const = 0;
  virtual CharPtrData* Clone() const = 0;
};

template <typename T>
class NumberData : public Data {
 public:
  using Data::Data;
  virtual size_t GetCount() const = 0;
  // False (out untouched) when index is not below the count.
  virtual bool GetAt(T& out, size_t index) const = 0;
  virtual T GetFirst() const = 0;
};

#define DCM_NUMBER_INTERFACE(Name, T)        \
  class Name : public NumberData<T> {        \
   public:                                   \
    using NumberData<T>::NumberData;         \
    virtual Name* Clone() const = 0;         \
  };
DCM_NUMBER_INTERFACE(ULongData, uint32_t)
DCM_NUMBER_INTERFACE(UShortData, uint16_t)
DCM_NUMBER_INTERFACE(DoubleData, double)
DCM_NUMBER_INTERFACE(TypeData, uint32_t)
DCM_NUMBER_INTERFACE(FloatData, float)
DCM_NUMBER_INTERFACE(SLongData, int32_t)
DCM_NUMBER_INTERFACE(SShortData, int16_t)
#undef DCM_NUMBER_INTERFACE

class VoidData : public Data {
 public:
  using Data::Data;
  virtual VoidData* Clone() const = 0;
};

class Item;
class ComplexData : public Data {
 public:
  using Data::Data;
  virtual const std::vector<Item*>& GetItems() const = 0;
  // A new item owning an empty data set, appended and returned.
  virtual Item* AddItem() = 0;
  virtual ComplexData* Clone() const = 0;
};

class RawData : public Data {
 public:
  using Data::Data;
  virtual void SetValue(const uint8_t* bytes, uint32_t count) = 0;
  virtual bool AppendValue(const uint8_t* bytes, uint32_t count) = 0;
  virtual RawData* Clone() const = 0;
};

class Dataset;
class PixelData : public Data {
 public:
  using Data::Data;
  // Reads the image description from the data set the value belongs to.
  virtual bool SetImageInfo(Dataset* dataset, const char* transferSyntaxUid) = 0;
  // Frame index decoded into buffer (size bytes); count receives its length.
  virtual bool GetFrame(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
  virtual bool GetFrameRGB(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
  virtual bool GetFrame8(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
  virtual bool GetFrameMono(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) = 0;
};

class Dataset {
 public:
  virtual ~Dataset() = default;
  // Takes the value over; false (the caller keeps it) when its tag is taken.
  // Null is accepted and stores nothing.
  virtual bool AddData(Data* data) = 0;
  // Top level only without a path; each path step names a sequence and item
  // to enter. The path is consumed.
  virtual Data* FindData(uint32_t tag, NestPath* path) = 0;
  virtual const std::vector<Data*>& GetDataList() const = 0;
  virtual Dataset* Clone() const = 0;
};

class Item {
 public:
  virtual ~Item() = default;
  bool AddVoid(uint32_t tag);
  bool AddDoubles(uint32_t tag, const std::vector<double>& values);
  bool AddDouble(uint32_t tag, double value);
  bool AddFloats(uint32_t tag, const std::vector<float>& values);
  bool AddFloat(uint32_t tag, float value);
  bool AddSShorts(uint32_t tag, const std::vector<int16_t>& values);
  bool AddSShort(uint32_t tag, int16_t value);
  bool AddUShorts(uint32_t tag, const std::vector<uint16_t>& values);
  bool AddUShort(uint32_t tag, uint16_t value);
  bool AddSLongs(uint32_t tag, const std::vector<int32_t>& values);
  bool AddSLong(uint32_t tag, int32_t value);
  bool AddULongs(uint32_t tag, const std::vector<uint32_t>& values);
  bool AddULong(uint32_t tag, uint32_t value);
  bool AddString(uint32_t tag, const char* text);
  bool AddData(Data* data);
  bool InsertData(Data* data);
  ComplexData* AddComplex(uint32_t tag);
  bool AddTags(uint32_t tag, const std::vector<uint32_t>& values);
  bool AddTag(uint32_t tag, uint32_t value);
  // Appends bytes to a pixel value of this item's data set.
  bool AppendPixelData(PixelDataImpl* pixel, const uint8_t* bytes, uint32_t count);
  PixelDataImpl* AddPixelData(uint32_t tag, const uint8_t* bytes, uint32_t count);
  Data* FindData(uint32_t tag, NestPath* path);
  virtual Dataset* GetDataset() const = 0;
  virtual Item* Clone() const = 0;

 private:
  bool Keep(Data* made);
};

// Deep copy of any value by its kind; null for a value without a kind.
Data* CloneData(const Data* other);

}  // namespace DcmFrmDataStruct

class CharPtrDataImpl : public DcmFrmDataStruct::CharPtrData {
 public:
  CharPtrDataImpl() : CharPtrData(DcmFrmDataStruct::kCharPtr, DcmFrmDataStruct::kNoTag) {}
  CharPtrDataImpl(uint32_t tag, const char* text);
  CharPtrDataImpl(const CharPtrDataImpl& other);
  ~CharPtrDataImpl() override { delete[] m_text; }
  const void* GetValue() const override { return m_text; }
  uint32_t GetSize() const override;
  const char* GetText() const override { return m_text; }
  CharPtrDataImpl* Clone() const override { return new CharPtrDataImpl(*this); }
  void SetText(const char* text);

 private:
  char* m_text = nullptr;
};

// The number kinds; code is the kind the instance carries.
template <typename T, typename Interface, int32_t Code>
class MathDataImplTemp : public Interface {
 public:
  MathDataImplTemp() : Interface(Code, DcmFrmDataStruct::kNoTag) {}
  explicit MathDataImplTemp(uint32_t tag) : Interface(Code, tag) {}
  MathDataImplTemp(uint32_t tag, T value) : Interface(Code, tag), m_values{value} {}
  MathDataImplTemp(uint32_t tag, std::vector<T> values) : Interface(Code, tag), m_values(std::move(values)) {}
  MathDataImplTemp(const MathDataImplTemp& other) = default;
  const void* GetValue() const override { return &m_values; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(m_values.size() * sizeof(T)); }
  size_t GetCount() const override { return m_values.size(); }
  bool GetAt(T& out, size_t index) const override {
    if (index >= m_values.size()) return false;
    out = m_values[index];
    return true;
  }
  T GetFirst() const override { return m_values.empty() ? T{} : m_values.front(); }
  MathDataImplTemp* Clone() const override { return new MathDataImplTemp(*this); }
  void AddValue(T value) { m_values.push_back(value); }
  void SetValues(std::vector<T> values) { m_values = std::move(values); }
  const std::vector<T>& Values() const { return m_values; }

 private:
  std::vector<T> m_values;
};

using ULongDataImpl = MathDataImplTemp<uint32_t, DcmFrmDataStruct::ULongData, DcmFrmDataStruct::kULong>;
using UShortDataImpl = MathDataImplTemp<uint16_t, DcmFrmDataStruct::UShortData, DcmFrmDataStruct::kUShort>;
using DoubleDataImpl = MathDataImplTemp<double, DcmFrmDataStruct::DoubleData, DcmFrmDataStruct::kDouble>;
using TypeDataImpl = MathDataImplTemp<uint32_t, DcmFrmDataStruct::TypeData, DcmFrmDataStruct::kTypeTag>;
using FloatDataImpl = MathDataImplTemp<float, DcmFrmDataStruct::FloatData, DcmFrmDataStruct::kFloat>;
using SLongDataImpl = MathDataImplTemp<int32_t, DcmFrmDataStruct::SLongData, DcmFrmDataStruct::kSLong>;
using SShortDataImpl = MathDataImplTemp<int16_t, DcmFrmDataStruct::SShortData, DcmFrmDataStruct::kSShort>;

class VoidDataImpl : public DcmFrmDataStruct::VoidData {
 public:
  VoidDataImpl() : VoidData(DcmFrmDataStruct::kVoid, DcmFrmDataStruct::kNoTag) {}
  explicit VoidDataImpl(uint32_t tag) : VoidData(DcmFrmDataStruct::kVoid, tag) {}
  VoidDataImpl(const VoidDataImpl& other) = default;
  const void* GetValue() const override { return nullptr; }
  uint32_t GetSize() const override { return 0; }
  VoidDataImpl* Clone() const override { return new VoidDataImpl(*this); }
};

class RawDataImpl : public DcmFrmDataStruct::RawData {
 public:
  RawDataImpl();
  RawDataImpl(uint32_t tag, const uint8_t* bytes, uint32_t count);
  RawDataImpl(const RawDataImpl& other);
  ~RawDataImpl() override;
  const void* GetValue() const override { return m_pValue; }
  uint32_t GetSize() const override { return m_count; }
  void SetValue(const uint8_t* bytes, uint32_t count) override;
  bool AppendValue(const uint8_t* bytes, uint32_t count) override;
  RawDataImpl* Clone() const override { return new RawDataImpl(*this); }

 private:
  void Release();
  uint8_t* m_pValue = nullptr;
  uint32_t m_count = 0;
  IDcmMemoryHandle* m_memory = nullptr;
};

class DatasetImpl : public DcmFrmDataStruct::Dataset {
 public:
  DatasetImpl() = default;
  DatasetImpl(const DatasetImpl& other);
  DatasetImpl& operator=(const DatasetImpl&) = delete;
  ~DatasetImpl() override;
  bool AddData(DcmFrmDataStruct::Data* data) override;
  DcmFrmDataStruct::Data* FindData(uint32_t tag, DcmFrmDataStruct::NestPath* path) override;
  const std::vector<DcmFrmDataStruct::Data*>& GetDataList() const override { return m_data; }
  DatasetImpl* Clone() const override { return new DatasetImpl(*this); }
  bool Contains(const DcmFrmDataStruct::Data* data) const;

 private:
  std::vector<DcmFrmDataStruct::Data*> m_data;
};

class ItemImpl : public DcmFrmDataStruct::Item {
 public:
  explicit ItemImpl(DcmFrmDataStruct::Dataset* dataset = nullptr) : m_dataset(dataset) {}
  DcmFrmDataStruct::Dataset* GetDataset() const override { return m_dataset; }

 protected:
  DcmFrmDataStruct::Dataset* m_dataset;
};

class ItemImplHaveData : public ItemImpl {
 public:
  ItemImplHaveData() : ItemImpl(&m_own) {}
  ItemImplHaveData(const ItemImplHaveData& other) : ItemImpl(&m_own), m_own(other.m_own) {}
  ItemImplHaveData* Clone() const override { return new ItemImplHaveData(*this); }

 private:
  DatasetImpl m_own;
};

class ItemImplReferenceData : public ItemImpl {
 public:
  ItemImplReferenceData() = default;
  explicit ItemImplReferenceData(DatasetImpl* dataset) : ItemImpl(dataset) {}
  ItemImplReferenceData(const ItemImplReferenceData& other) = default;
  ItemImplReferenceData* Clone() const override { return new ItemImplReferenceData(*this); }
};

class ComplexDataImpl : public DcmFrmDataStruct::ComplexData {
 public:
  ComplexDataImpl() : ComplexData(DcmFrmDataStruct::kComplex, DcmFrmDataStruct::kNoTag) {}
  explicit ComplexDataImpl(uint32_t tag) : ComplexData(DcmFrmDataStruct::kComplex, tag) {}
  ComplexDataImpl(const ComplexDataImpl& other);
  ~ComplexDataImpl() override;
  const void* GetValue() const override { return &m_items; }
  uint32_t GetSize() const override { return static_cast<uint32_t>(m_items.size()); }
  DcmFrmDataStruct::Data* FindByTag(uint32_t tag, DcmFrmDataStruct::NestPath* path) override;
  const std::vector<DcmFrmDataStruct::Item*>& GetItems() const override { return m_items; }
  DcmFrmDataStruct::Item* AddItem() override;
  ComplexDataImpl* Clone() const override { return new ComplexDataImpl(*this); }

 private:
  std::vector<DcmFrmDataStruct::Item*> m_items;
};

class PixelDataImpl : public DcmFrmDataStruct::PixelData {
 public:
  enum BytesMode : int32_t { kCopy = 0, kTakeOver = 1, kBorrow = 2 };
  enum StorageKind : int32_t { kInMemory = 0, kInFile = 1, kEmpty = 2 };

  PixelDataImpl() : PixelData(DcmFrmDataStruct::kPixel, DcmFrmDataStruct::kNoTag) {}
  // A value lying in an existing file at offset (the path is set later);
  // such a value never deletes the file.
  PixelDataImpl(uint32_t tag, uint32_t valueOffset, const char* vr);
  // Copies the description and the bytes in memory, never the file.
  PixelDataImpl(const PixelDataImpl& other);
  ~PixelDataImpl() override;

  const void* GetValue() const override { return m_bytes; }
  uint32_t GetSize() const override { return m_count; }
  bool SetImageInfo(DcmFrmDataStruct::Dataset* dataset, const char* transferSyntaxUid) override;
  bool GetFrame(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  bool GetFrameRGB(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  bool GetFrame8(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  bool GetFrameMono(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) override;
  virtual int32_t GetStorageKind() const;
  virtual void GetData(const uint8_t*& bytes, uint32_t& count) const;
  // The caller becomes responsible for the file.
  virtual std::string TakeFilePath();
  virtual void SetFilePath(const char* path);

  bool SetData(const uint8_t* bytes, uint32_t count, int32_t mode);
  bool SaveToFile(const char* path);
  void ReleaseData();
  void ForgetData();
  void DetachData(uint8_t*& bytes, uint32_t& count);

  const std::string& GetFilePath() const { return m_filePath; }
  uint32_t GetFrameCount() const { return static_cast<uint32_t>(m_frames); }
  int32_t GetByteOrder() const { return m_byteOrder; }

 private:
  enum Conversion { kToRGB, kTo8, kMono };
  bool Convert(Conversion kind, uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count);

  int32_t m_xferKind = -1;
  int32_t m_byteOrder = 0;
  uint16_t m_columns = 0;
  uint16_t m_rows = 0;
  int32_t m_bitsPerPixel = 0;
  uint16_t m_samplesPerPixel = 0;
  int32_t m_frames = 0;
  const char* m_photometric = nullptr;
  const char* m_rescaleType = nullptr;
  uint16_t m_bitsStored = 0;
  uint16_t m_highBit = 0;
  uint16_t m_planar = 0;
  uint16_t m_bitsAllocated = 0;
  uint16_t m_pixelRepresentation = 0;
  double m_windowCentre = 0;
  double m_windowWidth = 0;
  double m_rescaleIntercept = 0;
  double m_rescaleSlope = 0;
  int32_t m_modalityKind = 0;
  int32_t m_voiKind = 0;
  int32_t m_presentationLut = 0;
  std::string m_filePath;
  bool m_ownsFile = true;
  uint32_t m_valueOffset = 0;
  std::string m_vr;
  uint8_t* m_bytes = nullptr;
  int32_t m_mode = kCopy;
  uint32_t m_count = 0;
  uint32_t m_memoryStart = 0;
  int32_t m_descriptionValid = 0;
  int32_t m_reserved = 0;
};
