/*
 * Builds, searches, copies and frees the tree of DICOM values: data sets own their values,
 * sequences own their items, and an item passes its work on to its data set. Pixel values gather
 * bytes in memory or, once a file path is set, append them to that file. Frames are read back from
 * the file one at a time, after SetImageInfo has recorded the image description. Convert builds on
 * GetFrame and turns the frame into RGB or grey within the caller's buffer.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmFrmData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "zivudid/component/dicom/dicombase/src/DcmPAL/IDcmPAL.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmTransferSyntax.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmULService/DcmPixelDataBuild.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmDataPathCreator.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmPixelConversion.h"

using namespace DcmFrmDataStruct;

namespace DcmFrmDataStruct {

// A plain value matches its own tag and ignores the path; ComplexDataImpl overrides this to go
// down into its items.
Data* Data::FindByTag(uint32_t tag, NestPath*) { return tag == m_tag ? this : nullptr; }

// Takes over a newly made value. If the data set refuses it, because the tag is already there or
// there is no data set, the value is deleted here, so a caller of the typed Add methods has
// nothing to free after false.
bool Item::Keep(Data* made) {
  if (AddData(made)) return true;
  delete made;
  return false;
}

bool Item::AddVoid(uint32_t tag) { return Keep(new VoidDataImpl(tag)); }
bool Item::AddDoubles(uint32_t tag, const std::vector<double>& v) { return Keep(new DoubleDataImpl(tag, v)); }
bool Item::AddDouble(uint32_t tag, double v) { return Keep(new DoubleDataImpl(tag, v)); }
bool Item::AddFloats(uint32_t tag, const std::vector<float>& v) { return Keep(new FloatDataImpl(tag, v)); }
bool Item::AddFloat(uint32_t tag, float v) { return Keep(new FloatDataImpl(tag, v)); }
bool Item::AddSShorts(uint32_t tag, const std::vector<int16_t>& v) { return Keep(new SShortDataImpl(tag, v)); }
bool Item::AddSShort(uint32_t tag, int16_t v) { return Keep(new SShortDataImpl(tag, v)); }
bool Item::AddUShorts(uint32_t tag, const std::vector<uint16_t>& v) { return Keep(new UShortDataImpl(tag, v)); }
bool Item::AddUShort(uint32_t tag, uint16_t v) { return Keep(new UShortDataImpl(tag, v)); }
bool Item::AddSLongs(uint32_t tag, const std::vector<int32_t>& v) { return Keep(new SLongDataImpl(tag, v)); }
bool Item::AddSLong(uint32_t tag, int32_t v) { return Keep(new SLongDataImpl(tag, v)); }
bool Item::AddULongs(uint32_t tag, const std::vector<uint32_t>& v) { return Keep(new ULongDataImpl(tag, v)); }
bool Item::AddULong(uint32_t tag, uint32_t v) { return Keep(new ULongDataImpl(tag, v)); }
bool Item::AddString(uint32_t tag, const char* text) { return Keep(new CharPtrDataImpl(tag, text)); }
bool Item::AddTags(uint32_t tag, const std::vector<uint32_t>& v) { return Keep(new TypeDataImpl(tag, v)); }
bool Item::AddTag(uint32_t tag, uint32_t v) { return Keep(new TypeDataImpl(tag, v)); }

// Unlike the typed Add methods, this does not delete a refused value: after false the caller still
// owns it.
bool Item::AddData(Data* data) {
  Dataset* ds = GetDataset();
  return ds && ds->AddData(data);
}

bool Item::InsertData(Data* data) { return AddData(data); }

ComplexData* Item::AddComplex(uint32_t tag) {
  // The returned sequence belongs to the data set. After a refusal Keep has already deleted it, so
  // the pointer must not be handed out.
  auto* sq = new ComplexDataImpl(tag);
  return Keep(sq) ? sq : nullptr;
}

bool Item::AppendPixelData(PixelDataImpl* pixel, const uint8_t* bytes, uint32_t count) {
  auto* ds = dynamic_cast<DatasetImpl*>(GetDataset());
  // Contains compares addresses, not tags, so a pixel value held by another item is refused even
  // though its tag is the same.
  if (!pixel || !ds || !ds->Contains(pixel)) return false;
  return pixel->SetData(bytes, count, PixelDataImpl::kCopy);
}

PixelDataImpl* Item::AddPixelData(uint32_t tag, const uint8_t* bytes, uint32_t count) {
  DCM_ASSERT(tag == kPixelDataTag);
  if (tag != kPixelDataTag) return nullptr;
  auto* pixel = new PixelDataImpl();
  pixel->SetTag(tag);
  // Null or zero-length bytes leave the value empty but still added, so AppendPixelData can fill
  // it piece by piece later.
  pixel->SetData(bytes, count, PixelDataImpl::kCopy);
  return Keep(pixel) ? pixel : nullptr;
}

Data* Item::FindData(uint32_t tag, NestPath* path) {
  Dataset* ds = GetDataset();
  return ds ? ds->FindData(tag, path) : nullptr;
}

// Copies through the concrete class that GetType names; the casts rely on each class reporting its
// own constant. A new value type needs a case here, otherwise the result is null and the copy
// constructor of DatasetImpl leaves that value out. The caller owns the copy.
Data* CloneData(const Data* other) {
  DCM_ASSERT(other);
  if (!other) return nullptr;
  switch (other->GetType()) {
    case kCharPtr: return new CharPtrDataImpl(static_cast<const CharPtrDataImpl&>(*other));
    case kULong: return new ULongDataImpl(static_cast<const ULongDataImpl&>(*other));
    case kUShort: return new UShortDataImpl(static_cast<const UShortDataImpl&>(*other));
    case kDouble: return new DoubleDataImpl(static_cast<const DoubleDataImpl&>(*other));
    case kTypeTag: return new TypeDataImpl(static_cast<const TypeDataImpl&>(*other));
    case kVoid: return new VoidDataImpl(static_cast<const VoidDataImpl&>(*other));
    case kComplex: return new ComplexDataImpl(static_cast<const ComplexDataImpl&>(*other));
    case kPixel: return new PixelDataImpl(static_cast<const PixelDataImpl&>(*other));
    case kFloat: return new FloatDataImpl(static_cast<const FloatDataImpl&>(*other));
    case kSLong: return new SLongDataImpl(static_cast<const SLongDataImpl&>(*other));
    case kSShort: return new SShortDataImpl(static_cast<const SShortDataImpl&>(*other));
    case kRaw: return new RawDataImpl(static_cast<const RawDataImpl&>(*other));
    default: DCM_ASSERT(false); return nullptr;
  }
}

}  // namespace DcmFrmDataStruct

// ---- texts

static char* CopyText(const char* text) {
  // Null stays null rather than becoming an empty text, so the two remain distinct in copies,
  // though GetSize gives 0 for both.
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

CharPtrDataImpl::CharPtrDataImpl(uint32_t tag, const char* text) : CharPtrData(kCharPtr, tag), m_text(CopyText(text)) {}
CharPtrDataImpl::CharPtrDataImpl(const CharPtrDataImpl& other) : CharPtrData(other), m_text(CopyText(other.m_text)) {}
uint32_t CharPtrDataImpl::GetSize() const { return m_text ? static_cast<uint32_t>(std::strlen(m_text)) : 0; }
void CharPtrDataImpl::SetText(const char* text) {
  // Copied before the old text is deleted, so the argument may point into the text being replaced.
  char* copy = CopyText(text);
  delete[] m_text;
  m_text = copy;
}

// ---- raw bytes

static IDcmMemoryHandle* NewMemory() {
  IDcmPALFactory* f = DcmPALFactory();
  // Without a factory the handle is null, and a raw value then stays empty: SetValue stores
  // nothing and AppendValue returns false.
  return f ? f->CreateMemoryHandle() : nullptr;
}

RawDataImpl::RawDataImpl() : RawData(kRaw, kNoTag), m_memory(NewMemory()) {}
RawDataImpl::RawDataImpl(uint32_t tag, const uint8_t* bytes, uint32_t count) : RawData(kRaw, tag), m_memory(NewMemory()) {
  SetValue(bytes, count);
}
// The copy gets a memory handle and a block of its own, so each object can release both
// independently.
RawDataImpl::RawDataImpl(const RawDataImpl& other) : RawData(other), m_memory(NewMemory()) {
  SetValue(other.m_pValue, other.m_count);
}
RawDataImpl::~RawDataImpl() {
  // The block is freed through the handle, so this must come before the handle is given back.
  Release();
  if (m_memory)
    if (IDcmPALFactory* f = DcmPALFactory()) f->ReleaseMemoryHandle(m_memory);
}

void RawDataImpl::Release() {
  if (m_pValue && m_memory) m_memory->Free(m_pValue);
  m_pValue = nullptr;
  m_count = 0;
}

void RawDataImpl::SetValue(const uint8_t* bytes, uint32_t count) {
  // Runs before the arguments are tested, so null or zero-length input clears the value. It also
  // means the bytes passed in must not lie inside the current value. If the allocation fails, the
  // value stays empty.
  Release();
  if (!bytes || count == 0 || !m_memory) return;
  m_pValue = static_cast<uint8_t*>(m_memory->Alloc(count));
  if (!m_pValue) return;
  std::memcpy(m_pValue, bytes, count);
  m_count = count;
}

bool RawDataImpl::AppendValue(const uint8_t* bytes, uint32_t count) {
  if (!bytes || count == 0 || !m_memory) return false;
  // Keeps the 32-bit sum from wrapping: with 0xFFFFFFF0 bytes held, at most 15 more are accepted.
  if (count > 0xFFFFFFFFu - m_count) return false;
  // The joined value is built in a new block and the old one is released after both copies, so a
  // failed allocation leaves the value as it was.
  auto* grown = static_cast<uint8_t*>(m_memory->Alloc(m_count + count));
  if (!grown) return false;
  if (m_count) std::memcpy(grown, m_pValue, m_count);
  std::memcpy(grown + m_count, bytes, count);
  // Worked out before Release, which sets m_count to 0.
  uint32_t total = m_count + count;
  Release();
  m_pValue = grown;
  m_count = total;
  return true;
}

// ---- data sets, items and sequences

DatasetImpl::DatasetImpl(const DatasetImpl& other) {
  m_data.reserve(other.m_data.size());
  for (const Data* d : other.m_data)
    if (Data* copy = CloneData(d)) m_data.push_back(copy);
}

DatasetImpl::~DatasetImpl() {
  for (Data* d : m_data) delete d;
}

// On true the data set owns the value and deletes it in its destructor; on false the caller keeps
// it. A tag may occur once per data set. Values stay in the order they were added, and null counts
// as nothing to add and gives true.
bool DatasetImpl::AddData(Data* data) {
  if (!data) return true;
  for (const Data* d : m_data) {
    if (d->GetTag() == data->GetTag()) {
      bool b_result = false;
      DCM_ASSERT(b_result);
      return false;
    }
  }
  m_data.push_back(data);
  return true;
}

Data* DatasetImpl::FindData(uint32_t tag, NestPath* path) {
  // Without a path just this level is searched: a sequence answers to its own tag but its items
  // are not entered.
  if (!path || path->empty()) {
    for (Data* d : m_data)
      if (Data* found = d->FindByTag(tag, nullptr)) return found;
    return nullptr;
  }
  // The first step of the path names the sequence to enter at this level. For a path with the one
  // step (S, 1), the sequence S removes that step and its second item is searched for the tag with
  // an empty path.
  const uint32_t sequence = path->front().e_ParentDataType;
  for (Data* d : m_data)
    if (d->GetTag() == sequence) return d->FindByTag(tag, path);
  return nullptr;
}

bool DatasetImpl::Contains(const Data* data) const {
  for (const Data* d : m_data)
    if (d == data) return true;
  return false;
}

ComplexDataImpl::ComplexDataImpl(const ComplexDataImpl& other) : ComplexData(other) {
  m_items.reserve(other.m_items.size());
  for (const Item* i : other.m_items) m_items.push_back(i->Clone());
}

ComplexDataImpl::~ComplexDataImpl() {
  for (Item* i : m_items) delete i;
}

Item* ComplexDataImpl::AddItem() {
  // The sequence owns the item. The vector holds pointers, so an item returned earlier stays valid
  // when more are added.
  m_items.push_back(new ItemImplHaveData());
  return m_items.back();
}

Data* ComplexDataImpl::FindByTag(uint32_t tag, NestPath* path) {
  if (!path || path->empty()) return Data::FindByTag(tag, nullptr);
  // Must be a copy, since the erase below would leave a reference to the front element dangling.
  const DataNestRelation curNest = path->front();
  DCM_ASSERT(curNest.e_ParentDataType == GetTag());
  // Drops this level's step so that the next level finds its own step in front. The caller's path
  // is therefore used up by a search, even one that fails on the item index, and has to be filled
  // again for the next.
  path->erase(path->begin());
  if (curNest.itemIndex >= m_items.size()) return nullptr;
  return m_items[curNest.itemIndex]->FindData(tag, path);
}

// ---- pixel values

PixelDataImpl::PixelDataImpl(uint32_t tag, uint32_t valueOffset, const char* vr)
    : PixelData(kPixel, tag), m_ownsFile(false), m_valueOffset(valueOffset), m_vr(vr ? vr : "") {}

// The copy refers to the same file but does not own it, so destroying the copy leaves the file in
// place. It can read frames only as long as that file exists.
PixelDataImpl::PixelDataImpl(const PixelDataImpl& other)
    : PixelData(other),
      m_xferKind(other.m_xferKind), m_byteOrder(other.m_byteOrder), m_columns(other.m_columns),
      m_rows(other.m_rows), m_bitsPerPixel(other.m_bitsPerPixel), m_samplesPerPixel(other.m_samplesPerPixel),
      m_frames(other.m_frames), m_photometric(other.m_photometric), m_rescaleType(other.m_rescaleType),
      m_bitsStored(other.m_bitsStored), m_highBit(other.m_highBit), m_planar(other.m_planar),
      m_bitsAllocated(other.m_bitsAllocated), m_pixelRepresentation(other.m_pixelRepresentation),
      m_windowCentre(other.m_windowCentre), m_windowWidth(other.m_windowWidth),
      m_rescaleIntercept(other.m_rescaleIntercept), m_rescaleSlope(other.m_rescaleSlope),
      m_modalityKind(other.m_modalityKind), m_voiKind(other.m_voiKind), m_presentationLut(other.m_presentationLut),
      m_filePath(other.m_filePath), m_ownsFile(false), m_valueOffset(other.m_valueOffset), m_vr(other.m_vr),
      m_count(other.m_count), m_memoryStart(other.m_memoryStart), m_descriptionValid(other.m_descriptionValid),
      m_reserved(other.m_reserved) {
  if (other.m_bytes) {
    // m_count covers the bytes already moved to the file as well; those from m_memoryStart on are
    // the ones in memory.
    const uint32_t held = other.m_count - other.m_memoryStart;
    m_bytes = new uint8_t[held ? held : 1];
    std::memcpy(m_bytes, other.m_bytes, held);
  }
  // The block was allocated here even if the source had borrowed its own, so the copy must delete
  // it.
  m_mode = kCopy;
}

PixelDataImpl::~PixelDataImpl() {
  ReleaseData();
  if (m_ownsFile && !m_filePath.empty()) DcmDataPathCreator::DeletePath(m_filePath.c_str());
  m_filePath.clear();
}

// Leaves a borrowed block to its owner. The counters are not touched, because m_count goes on
// counting bytes that were saved to the file.
void PixelDataImpl::ReleaseData() {
  if (m_bytes && m_mode != kBorrow) delete[] m_bytes;
  m_bytes = nullptr;
}

// Drops the pointer without freeing it, whatever the mode, so something else must own the block by
// then.
void PixelDataImpl::ForgetData() { m_bytes = nullptr; }

void PixelDataImpl::DetachData(uint8_t*& bytes, uint32_t& count) {
  DCM_ASSERT(false);
  bytes = m_bytes;
  count = m_count;
  m_bytes = nullptr;
  m_count = 0;
}

// Adds a piece of the pixel value. With a file path set, pieces of 100 and 50 bytes go like this:
// the first sets m_memoryStart to 0 and m_count to 100, is appended to the file and leaves memory;
// the second sets them to 100 and 150, and its 50 bytes are appended in turn.
bool PixelDataImpl::SetData(const uint8_t* bytes, uint32_t count, int32_t mode) {
  m_mode = mode;
  if (!bytes || count == 0) return true;
  if (m_bytes) {
    const uint32_t held = m_count - m_memoryStart;
    // Copy mode joins the new bytes to the block in memory, so 100 bytes and then 50 make one
    // block of 150. In the other modes the given block takes the place of the one in memory, and
    // the total starts again from m_memoryStart so that bytes in the file stay counted.
    if (mode == kCopy) {
      if (count > 0xFFFFFFFFu - m_count) return false;
      auto* grown = new uint8_t[held + count];
      std::memcpy(grown, m_bytes, held);
      std::memcpy(grown + held, bytes, count);
      delete[] m_bytes;  // a block held before a copy was always our own
      m_bytes = grown;
      m_count += count;
    } else {
      ReleaseData();
      m_bytes = const_cast<uint8_t*>(bytes);
      m_count = m_memoryStart + count;
    }
    return true;
  }
  if (count > 0xFFFFFFFFu - m_count) return false;
  if (mode == kCopy) {
    m_bytes = new uint8_t[count];
    std::memcpy(m_bytes, bytes, count);
  } else {
    m_bytes = const_cast<uint8_t*>(bytes);
  }
  m_memoryStart = m_count;
  m_count += count;
  if (!m_filePath.empty()) {
    // A copy, because SaveToFile assigns m_filePath from the pointer it receives.
    const std::string path = m_filePath;
    return SaveToFile(path.c_str());
  }
  return true;
}

// Appends the block in memory to the file, so repeated calls build up the whole value. The block
// is released whether or not the write succeeds; after false it is not there for another attempt.
// The path is recorded only after a complete write.
bool PixelDataImpl::SaveToFile(const char* path) {
  DCM_ASSERT(0 != path);
  if (!path || !m_bytes) return false;
  bool complete = false;
  IDcmPALFactory* f = DcmPALFactory();
  IDcmFile* file = f ? f->CreateFile() : nullptr;
  if (file) {
    if (void* h = file->Open(path, "a+b")) {
      const uint32_t held = m_count - m_memoryStart;
      int32_t written = 0;
      // Write takes a signed 32-bit length, so a block above 0x7FFFFFFF bytes is refused before
      // the cast. A short write counts as a failure.
      complete = held <= 0x7FFFFFFFu && file->Write(h, m_bytes, static_cast<int32_t>(held), &written) &&
                 static_cast<uint32_t>(written) == held;
      // Close stands first in the expression so that it runs even after a failed write; its own
      // failure also makes the save incomplete.
      complete = file->Close(h) && complete;
    }
    f->ReleaseFile(file);
  }
  if (complete) m_filePath = path;
  ReleaseData();
  return complete;
}

int32_t PixelDataImpl::GetStorageKind() const {
  // The path decides first, so a value with both a path and bytes in memory reports kInFile.
  if (!m_filePath.empty()) return kInFile;
  return m_bytes ? kInMemory : kEmpty;
}

void PixelDataImpl::GetData(const uint8_t*& bytes, uint32_t& count) const {
  bytes = m_bytes;
  // Gives the size of the part in memory, not the total, and 0 once the bytes have moved to the
  // file. The pointer is lent: a later SetData or SaveToFile can release the block.
  count = m_bytes ? m_count - m_memoryStart : 0;
}

std::string PixelDataImpl::TakeFilePath() {
  // From here on the destructor leaves the file alone and the caller answers for deleting it. The
  // path stays set, so frames can still be read.
  m_ownsFile = false;
  return m_filePath;
}

// Does not change m_ownsFile, so if that is set the destructor will delete the newly named file.
void PixelDataImpl::SetFilePath(const char* path) { m_filePath = path ? path : ""; }

// The first of the backslash-separated decimal values; a missing value
// leaves the field as it was.
static void ReadDecimalValue(Data* d, double& field) {
  auto* text = dynamic_cast<CharPtrData*>(d);
  if (!text || !text->GetText()) return;
  // For "40\400" the field becomes 40. Without a backslash find gives npos and the whole text is
  // used.
  std::string first(text->GetText());
  first = first.substr(0, first.find('\\'));
  double v = 0;
  if (std::sscanf(first.c_str(), "%lf", &v) == 1) field = v;
}

static bool ReadUShort(Data* d, uint16_t& field) {
  // The cast of a null pointer gives null, so the result of FindData can be passed in directly; a
  // missing element leaves the field unchanged.
  if (auto* n = dynamic_cast<UShortData*>(d)) {
    if (n->GetCount() == 0) return false;
    field = n->GetFirst();
    return true;
  }
  return false;
}

// Reads the image description from the top level of the data set. GetFrame and Convert refuse to
// work until this has succeeded. A missing element mostly leaves its field as it was, so values
// from an earlier call can remain.
bool PixelDataImpl::SetImageInfo(Dataset* pDataset, const char* trans_id) {
  DCM_ASSERT(pDataset != NULL);
  DCM_ASSERT(0 != trans_id);
  if (!pDataset || !trans_id) return false;
  DcmTransferSyntax ts(trans_id);
  m_xferKind = ts.GetBit();
  m_byteOrder = ts.GetByteOrder();
  ReadUShort(pDataset->FindData(0x00280010, nullptr), m_rows);
  ReadUShort(pDataset->FindData(0x00280011, nullptr), m_columns);
  ReadUShort(pDataset->FindData(0x00280100, nullptr), m_bitsAllocated);
  ReadUShort(pDataset->FindData(0x00280002, nullptr), m_samplesPerPixel);
  // For example, 3 samples of 8 bits give 24.
  m_bitsPerPixel = static_cast<int32_t>(m_samplesPerPixel) * m_bitsAllocated;
  // Keeps the pointer and not a copy of the text, so the text has to stay alive for as long as
  // frames are read or converted.
  if (auto* pi = dynamic_cast<CharPtrData*>(pDataset->FindData(0x00280004, nullptr))) m_photometric = pi->GetText();
  ReadUShort(pDataset->FindData(0x00280101, nullptr), m_bitsStored);
  ReadUShort(pDataset->FindData(0x00280102, nullptr), m_highBit);
  ReadUShort(pDataset->FindData(0x00280103, nullptr), m_pixelRepresentation);
  ReadUShort(pDataset->FindData(0x00280006, nullptr), m_planar);
  // A modality lookup table takes precedence over rescale values, whereas for the display values
  // below a window takes precedence over a lookup table. Convert passes on just the kinds with
  // value 2, rescale and window.
  if (pDataset->FindData(0x00283000, nullptr)) {
    m_modalityKind = 1;
  } else if (Data* intercept = pDataset->FindData(0x00281052, nullptr)) {
    m_modalityKind = 2;
    ReadDecimalValue(intercept, m_rescaleIntercept);
    ReadDecimalValue(pDataset->FindData(0x00281053, nullptr), m_rescaleSlope);
    if (auto* t = dynamic_cast<CharPtrData*>(pDataset->FindData(0x00281054, nullptr))) m_rescaleType = t->GetText();
  }
  Data* centre = pDataset->FindData(0x00281050, nullptr);
  // A window centre that is present but empty does not count, and the lookup table is tried
  // instead.
  if (centre && centre->GetSize() > 0) {
    m_voiKind = 2;
    ReadDecimalValue(centre, m_windowCentre);
    ReadDecimalValue(pDataset->FindData(0x00281051, nullptr), m_windowWidth);
  } else if (pDataset->FindData(0x00283010, nullptr)) {
    m_voiKind = 1;
  }
  if (pDataset->FindData(0x20500010, nullptr)) m_presentationLut = 1;
  // Without a frame count the image has one frame. A text of "12" gives 12, while "x" or "0" gives
  // 0, after which GetFrame refuses every index.
  m_frames = 1;
  if (auto* n = dynamic_cast<CharPtrData*>(pDataset->FindData(0x00280008, nullptr))) {
    const char* t = n->GetText();
    char* end = nullptr;
    long v = t ? std::strtol(t, &end, 10) : 0;
    // A count that is not a positive number describes no frame at all.
    m_frames = (t && end != t && v > 0 && v <= 0x7FFFFFFF) ? static_cast<int32_t>(v) : 0;
  }
  m_descriptionValid = 1;
  return true;
}

// Reads one frame from the file, which is opened and closed on each call; bytes still in memory
// are not used, so a value without a path gives false. The count is 0 after any failure.
bool PixelDataImpl::GetFrame(uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) {
  count = 0;
  if (!m_descriptionValid || index >= static_cast<uint32_t>(m_frames) || !buffer || m_filePath.empty()) return false;
  IDcmPALFactory* f = DcmPALFactory();
  IDcmFile* file = f ? f->CreateFile() : nullptr;
  if (!file) return false;
  bool ok = false;
  if (void* h = file->Open(m_filePath.c_str(), "rb")) {
    DcmTransferSyntax ts(m_xferKind);
    uint32_t pos = m_valueOffset;
    if (ts.IsEncapsulated()) {
      // For encapsulated data the reader starts at the element's header instead of its value. The
      // header takes 12 bytes with explicit VR and 8 without, so a value offset of 1000 becomes
      // 988 or 992. An offset smaller than the header gives 0 rather than wrapping.
      const uint32_t header = ts.IsExplicitVR() ? 12 : 8;
      pos = pos >= header ? pos - header : 0;
    }
    if (file->Seek(h, pos, IDcmFile::SEEK_ORIGIN_BEGIN, IDcmFile::SEEK_FORWARD)) {
      DcmPixelDataBuild* reader = CreatePixelDataBuild(m_xferKind, m_columns, m_rows, m_bitsAllocated,
                                                       m_samplesPerPixel, m_frames, h);
      if (reader) {
        const char* photometric = m_photometric;
        int32_t planar = m_planar;
        uint32_t length = 0;
        // The reported length is checked against the buffer size before the swap loop below relies
        // on it.
        ok = reader->ReadFrame(static_cast<int32_t>(index), size, buffer, &length, photometric, planar) &&
             length <= size;
        delete reader;
        if (ok) {
          count = length;
          // Applies to uncompressed big-endian words alone; other values are handed out as the
          // reader delivered them. With an odd length the last byte has no partner and stays where
          // it is.
          if (!ts.IsEncapsulated() && m_byteOrder == EBO_BigEndian && m_vr == "OW") {
            // Every frame is read from the file as it lies there, so each
            // one is swapped; the mark describes the buffer handed out.
            for (uint32_t i = 0; i + 1 < length; i += 2) std::swap(buffer[i], buffer[i + 1]);
          }
        }
      }
    }
    file->Close(h);
  }
  f->ReleaseFile(file);
  if (!ok) count = 0;
  return ok;
}

// Works in place: the raw frame is read into the caller's buffer and converted there, so the
// buffer needs room for the larger of the two forms. A 512 x 512 frame of 16-bit grey takes 524288
// bytes raw but 786432 as RGB.
bool PixelDataImpl::Convert(Conversion kind, uint32_t index, uint8_t* buffer, uint32_t size, uint32_t& count) {
  count = 0;
  if (!m_descriptionValid) return false;
  uint32_t length = 0;
  if (!GetFrame(index, buffer, size, length)) return false;
  DcmPixelDescription d;
  // GetFrame hands out little-endian words whatever the file's order.
  d.byteOrder = EBO_LittleEndian;
  d.rows = m_rows;
  d.columns = m_columns;
  d.pixelDepth = static_cast<uint16_t>(m_bitsPerPixel);
  d.samplesPerPixel = m_samplesPerPixel;
  d.highBit = m_highBit;
  d.bitsStored = m_bitsStored;
  d.bitsAllocated = m_bitsAllocated;
  d.pixelRepresentation = m_pixelRepresentation;
  d.planarConfiguration = m_planar;
  // An image without a photometric text is treated as MONOCHROME2, which also lets it pass the
  // grey test below.
  d.photometric = m_photometric ? m_photometric : "MONOCHROME2";
  if (m_modalityKind == 2) {
    d.rescaleMode = 2;
    d.rescaleIntercept = m_rescaleIntercept;
    d.rescaleSlope = m_rescaleSlope;
  }
  if (m_voiKind == 2) {
    d.voiMode = 2;
    d.windowCentre = m_windowCentre;
    d.windowWidth = m_windowWidth;
  }
  DcmPixelConversion conversion(d);
  // Comparing the first 10 characters accepts both MONOCHROME1 and MONOCHROME2.
  const bool mono = std::strncmp(d.photometric, "MONOCHROME", 10) == 0;
  bool ok = false;
  switch (kind) {
    case kToRGB: ok = conversion.ConvertToRGB24(buffer, size, length); break;
    case kTo8: ok = conversion.ConvertToGray8(buffer, size, length); break;
    // Grey keeps its depth: 16-bit frames come out as 16-bit grey over their
    // stored bits, 8-bit frames as they are. A colour frame is refused
    // rather than handed back unconverted.
    case kMono: ok = mono && conversion.ConvertToGray16(buffer, size, length); break;
  }
  // After a failed conversion the count stays 0, but the buffer may already hold the raw frame.
  if (ok) count = length;
  return ok;
}

bool PixelDataImpl::GetFrameRGB(uint32_t i, uint8_t* b, uint32_t s, uint32_t& c) { return Convert(kToRGB, i, b, s, c); }
bool PixelDataImpl::GetFrame8(uint32_t i, uint8_t* b, uint32_t s, uint32_t& c) { return Convert(kTo8, i, b, s, c); }
bool PixelDataImpl::GetFrameMono(uint32_t i, uint8_t* b, uint32_t s, uint32_t& c) { return Convert(kMono, i, b, s, c); }
