/*
 * Converts values to elements and back by two pairs of methods that call each other: ToDcmElement
 * with ToDcmSequence, and FromDcmElement with FromDcmSequence, so sequences may nest to any depth.
 * The data set methods loop over these and keep no state between calls. A single value or element
 * that cannot be converted yields null and is passed over, so the result may hold fewer entries
 * than the source. Whatever a container refuses to take is deleted on the spot.
 */
#include "zivudid/component/dicom/dicombase/src/Framework/DcmAppDataTransfer.h"

#include <cstring>
#include <memory>

#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmItem.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmNumber.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmOtherByteOtherWord.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmPixelData.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmData/DcmSequenceOfItems.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmAssert.h"
#include "zivudid/component/dicom/dicombase/src/DcmProtocol/DcmLog/DcmStatus.h"
#include "zivudid/component/dicom/dicombase/src/Framework/DcmSerialToolkit.h"

using namespace DcmFrmDataStruct;

namespace {

// The kinds whose value is carried as one character string, without splitting it into its parts.
bool IsTextVR(int32_t vr) {
  switch (vr) {
    case EVR_AE: case EVR_AS: case EVR_CS: case EVR_DA: case EVR_DS: case EVR_DT: case EVR_IS:
    case EVR_LO: case EVR_LT: case EVR_PN: case EVR_SH: case EVR_ST: case EVR_TM: case EVR_UI:
    case EVR_UT:
      return true;
    default:
      return false;
  }
}

// Every value of a number element, in order; a value the element cannot
// deliver is taken as 0.
template <typename Impl, typename Element, typename T>
Data* NumbersFrom(Element* e, uint32_t tag) {
  auto* d = new Impl(tag);
  // An element of another class arrives here as null after the caller's cast and gives a value
  // with no entries, not a null result.
  if (!e) return d;
  const uint32_t count = e->GetVM();
  for (uint32_t i = 0; i < count; ++i) {
    T v{};
    // A zero is added rather than the entry skipped, so later values keep their index: if the
    // second of three fails, the third is still at index 2.
    if (e->GetValueAt(v, i).IsError()) v = T{};
    d->AddValue(v);
  }
  return d;
}

template <typename Impl, typename Element, typename T>
bool NumbersTo(Data* data, DcmElement* element) {
  auto* d = dynamic_cast<Impl*>(data);
  auto* e = dynamic_cast<Element*>(element);
  // Both casts must succeed, so a type code that disagrees with the object's real class gives
  // false instead of a bad access.
  if (!d || !e) return false;
  const std::vector<T>& v = d->Values();
  return !e->PutArray(v.data(), static_cast<uint32_t>(v.size())).IsError();
}

}  // namespace

DcmElement* DcmAppDataTransfer::NewElement(uint32_t tag, uint32_t length) {
  DcmTag t = ULongToTag(tag);
  t.SetLength(length);
  DcmElement* elem = nullptr;
  // The call's result is read from elem alone: it stays null on failure, and ToDcmElement tests
  // for that.
  DcmItem::NewDicomElement(t, elem);
  DCM_ASSERT(elem);
  return elem;
}

DcmDataset* DcmAppDataTransfer::ToDcmDataset(Dataset* src_data) {
  DCM_ASSERT(src_data);
  // A null source gives null here, whereas FromDcmDataset turns a null source into an empty data
  // set.
  if (!src_data) return nullptr;
  auto* pDataset = new DcmDataset();
  for (Data* d : src_data->GetDataList()) {
    DcmElement* e = ToDcmElement(d);
    if (!e) {
      DCM_ASSERT(false);
      continue;
    }
    if (pDataset->Insert(e, false) != DCM_NORMAL) {
      DCM_ASSERT(false);
      // A refused element still belongs to this method; an accepted one belongs to the data set.
      delete e;
    }
  }
  return pDataset;
}

void DcmAppDataTransfer::AddMissing(DcmItem& target, Dataset* part) {
  if (!part) return;
  // The whole part is converted before any tag is compared, so its in-memory pixel block moves out
  // even when the target already holds Pixel Data.
  std::unique_ptr<DcmDataset> converted(ToDcmDataset(part));
  while (converted && converted->Card() > 0) {
    // Removing the first element each time shortens the list until it is empty and makes the
    // element ours. With tags A and B in the part and A in the target, A is deleted and B
    // inserted. A null result ends the loop, which could otherwise repeat without progress.
    DcmElement* e = converted->Remove(converted->GetElement(0)->GetTag());
    if (!e) break;
    if (target.FindElement(e->GetTag()) || !target.Insert(e).IsGood()) delete e;
  }
}

DatasetImpl* DcmAppDataTransfer::FromDcmDataset(DcmItem* source) {
  auto* pAppDataset = new DatasetImpl();
  if (!source) return pAppDataset;
  for (uint32_t i = 0; i < source->Card(); ++i) {
    Data* d = FromDcmElement(source->GetElement(i));
    if (d && !pAppDataset->AddData(d)) delete d;
  }
  return pAppDataset;
}

Data* DcmAppDataTransfer::FromDcmElement(DcmElement* element) {
  if (!element) return nullptr;
  const uint32_t tag = TagToULong(element->GetTag());
  const int32_t vr = element->GetVRCode();
  // This test relies on the order of the enumeration: codes above EVR_UNKNOWN2B are refused, while
  // EVR_UNKNOWN2B itself is read as text just below.
  if (vr > EVR_UNKNOWN2B) {
    DCM_ASSERT(false);
    return nullptr;
  }
  if (IsTextVR(vr) || vr == EVR_UNKNOWN2B) {
    char* text = nullptr;
    element->GetString(text);
    // An element without a string becomes an empty text, so the tag is still present in the
    // result.
    return new CharPtrDataImpl(tag, text ? text : "");
  }
  switch (vr) {
    case EVR_AT: {
      auto* d = new TypeDataImpl(tag);
      auto* e = dynamic_cast<DcmAttributeTag*>(element);
      const uint32_t count = e ? e->GetVM() : 0;
      for (uint32_t i = 0; i < count; ++i) {
        // Group and element are packed into one number, the group in the upper half: 0x0008 and
        // 0x0016 give 0x00080016. An entry that cannot be read becomes 0xFFFFFFFF and keeps its
        // place in the list.
        uint16_t g = 0xFFFF, el = 0xFFFF;
        if (e->GetTagVal(g, el, i).IsError()) g = el = 0xFFFF;
        d->AddValue((static_cast<uint32_t>(g) << 16) | el);
      }
      return d;
    }
    case EVR_US: return NumbersFrom<UShortDataImpl, DcmUnsignedShort, uint16_t>(dynamic_cast<DcmUnsignedShort*>(element), tag);
    case EVR_SS: return NumbersFrom<SShortDataImpl, DcmSignedShort, int16_t>(dynamic_cast<DcmSignedShort*>(element), tag);
    case EVR_UL: return NumbersFrom<ULongDataImpl, DcmUnsignedLong, uint32_t>(dynamic_cast<DcmUnsignedLong*>(element), tag);
    case EVR_SL: return NumbersFrom<SLongDataImpl, DcmSignedLong, int32_t>(dynamic_cast<DcmSignedLong*>(element), tag);
    case EVR_FL:
      return NumbersFrom<FloatDataImpl, DcmFloatingPointSingle, float>(dynamic_cast<DcmFloatingPointSingle*>(element), tag);
    case EVR_FD:
      return NumbersFrom<DoubleDataImpl, DcmFloatingPointDouble, double>(dynamic_cast<DcmFloatingPointDouble*>(element), tag);
    case EVR_OB:
    case EVR_OW:
    case EVR_ox:
    case EVR_PixelData:
      if (tag == kPixelDataTag) {
        auto* pd = dynamic_cast<DcmPixelData*>(element);
        // Only the position of the bytes is taken, not the bytes. PixelDataImpl receives it as 32
        // bits, so a position beyond 0xFFFFFFFF gives no value rather than a truncated one.
        const uint64_t at = pd ? pd->GetValuePosition() : 0;
        if (at > 0xFFFFFFFFull) return nullptr;
        return new PixelDataImpl(tag, static_cast<uint32_t>(at), element->GetVR().GetName());
      }
      if (vr == EVR_OB || vr == EVR_OW) {
        const uint32_t length = element->GetLengthField();
        const uint8_t* bytes = length ? element->GetValue() : nullptr;
        // The length is passed on only with a real pointer, so a null block is never paired with a
        // nonzero size.
        return new RawDataImpl(tag, bytes, bytes ? length : 0);
      }
      // Reached by EVR_ox and EVR_PixelData under a tag other than Pixel Data; such an element has
      // no value form here.
      return nullptr;
    case EVR_SQ:
      return FromDcmSequence(dynamic_cast<DcmSequenceOfItems*>(element), tag);
    case EVR_UN: {
      auto* d = new RawDataImpl(tag, nullptr, 0);
      const uint32_t length = element->GetLengthField();
      if (length) d->SetValue(element->GetValue(), length);
      return d;
    }
    default:
      DCM_ASSERT(false);
      return nullptr;
  }
}

ComplexDataImpl* DcmAppDataTransfer::FromDcmSequence(DcmSequenceOfItems* sequence, uint32_t tag) {
  auto* pSqData = new ComplexDataImpl(tag);
  if (!sequence) return pSqData;
  for (uint32_t i = 0; i < sequence->Card(); ++i) {
    DcmItem* item = sequence->GetItem(i);
    // A null item ends the conversion, and the items gathered so far are returned.
    if (!item) break;
    // The item is added before its elements are read, so an empty item is kept and the following
    // ones stay in position. It belongs to pSqData and is not deleted here.
    Item* pItem = pSqData->AddItem();
    for (uint32_t k = 0; k < item->Card(); ++k) {
      Data* d = FromDcmElement(item->GetElement(k));
      if (d && !pItem->InsertData(d)) delete d;
    }
  }
  return pSqData;
}

DcmElement* DcmAppDataTransfer::ToDcmElement(Data* pData) {
  DCM_ASSERT(0 != pData);
  if (!pData) return nullptr;
  const uint32_t tag = pData->GetTag();
  const int32_t type = pData->GetType();
  // Sequences branch off before NewElement, because ToDcmSequence builds its element itself with a
  // fixed kind.
  if (type == kComplex) return ToDcmSequence(pData, tag);
  DcmElement* elem = NewElement(tag, 0);
  if (!elem) return nullptr;
  const int32_t vr = elem->GetVRCode();
  // Starts as false, so a value type that does not match the element's kind reaches the common
  // exit below, where the element is deleted.
  bool fits = false;
  switch (type) {
    case kCharPtr:
      if (IsTextVR(vr)) {
        const char* text = static_cast<const char*>(pData->GetValue());
        fits = !elem->PutString(text ? text : "").IsError();
      }
      break;
    case kULong:
      if (vr == EVR_UL) {
        fits = NumbersTo<ULongDataImpl, DcmUnsignedLong, uint32_t>(pData, elem);
        break;
      }
      // A 32-bit number may also fill an attribute tag element, so kULong continues into the tag
      // case when the kind is not EVR_UL.
      [[fallthrough]];
    case kTypeTag:
      if (vr == EVR_AT) {
        std::vector<uint32_t> values;
        // One of the two casts succeeds, depending on which type led here; if neither does, the
        // list is empty.
        if (auto* a = dynamic_cast<TypeDataImpl*>(pData)) values = a->Values();
        if (auto* u = dynamic_cast<ULongDataImpl*>(pData)) values = u->Values();
        std::vector<DcmTagValue> tags;
        // The upper half becomes the group and the lower half the element, the reverse of the
        // packing in FromDcmElement: 0x00280010 gives 0x0028 and 0x0010.
        for (uint32_t v : values) tags.push_back(DcmTagValue{static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)});
        fits = !static_cast<DcmAttributeTag*>(elem)->PutTagValArray(tags.data(), static_cast<uint32_t>(tags.size())).IsError();
      }
      break;
    case kUShort: fits = vr == EVR_US && NumbersTo<UShortDataImpl, DcmUnsignedShort, uint16_t>(pData, elem); break;
    case kDouble: fits = vr == EVR_FD && NumbersTo<DoubleDataImpl, DcmFloatingPointDouble, double>(pData, elem); break;
    case kFloat: fits = vr == EVR_FL && NumbersTo<FloatDataImpl, DcmFloatingPointSingle, float>(pData, elem); break;
    case kSLong: fits = vr == EVR_SL && NumbersTo<SLongDataImpl, DcmSignedLong, int32_t>(pData, elem); break;
    case kSShort: fits = vr == EVR_SS && NumbersTo<SShortDataImpl, DcmSignedShort, int16_t>(pData, elem); break;
    // A value of this type carries no content, so the element stays empty and only its kind is
    // checked.
    case kVoid: fits = vr != EVR_UNKNOWN && vr != EVR_UN && vr != EVR_42; break;
    case kPixel:
      if (vr == EVR_OB || vr == EVR_OW || vr == EVR_ox || vr == EVR_PixelData) {
        auto* pixel = dynamic_cast<PixelDataImpl*>(pData);
        auto* obow = dynamic_cast<DcmOtherByteOtherWord*>(elem);
        // Matching classes are enough to fit. A pixel value with no bytes in memory therefore
        // gives an empty element, not a failure.
        fits = pixel && obow;
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        if (fits) pixel->GetData(bytes, count);
        if (fits && bytes && count) {
          // The element keeps its own copy and the value lets go of its
          // block, so the bytes are held once.
          fits = !obow->PutUint8Array(bytes, count).IsError();
          // Released only after the copy succeeded, so after a failure the source value still has
          // its bytes.
          if (fits) pixel->ReleaseData();
        }
      }
      break;
    case kRaw:
      if (auto* obow = dynamic_cast<DcmOtherByteOtherWord*>(elem); obow && (vr == EVR_OB || vr == EVR_OW)) {
        const auto* bytes = static_cast<const uint8_t*>(pData->GetValue());
        const uint32_t size = pData->GetSize();
        fits = true;
        if (bytes && size) {
          if (vr == EVR_OB) {
            fits = !obow->PutUint8Array(bytes, size).IsError();
          } else {
            // Word elements take 16-bit values, so the bytes are copied into a vector of words
            // first: 6 bytes give 3 words. memcpy makes no demand on the alignment of the source
            // block and keeps the byte order as it is.
            std::vector<uint16_t> words(size / 2);
            std::memcpy(words.data(), bytes, words.size() * 2);
            fits = !obow->PutUint16Array(words.data(), static_cast<uint32_t>(words.size())).IsError();
          }
        }
      }
      break;
    default:
      break;
  }
  // The one exit for every mismatch and failed put; the element is freed here, so no case above
  // deletes it.
  if (!fits) {
    DCM_ASSERT(false);
    delete elem;
    return nullptr;
  }
  return elem;
}

DcmSequenceOfItems* DcmAppDataTransfer::ToDcmSequence(Data* data, uint32_t tag) {
  DCM_ASSERT(data);
  auto* sq = dynamic_cast<ComplexData*>(data);
  // The cast also answers null for null data, which covers that case where the assertion does not
  // stop the program.
  if (!sq) return nullptr;
  DcmTag t = ULongToTag(tag);
  // The kind is set to SQ whatever the dictionary holds for the tag, since the value itself is
  // known to be a sequence.
  t.SetVR(DcmVR(EVR_SQ));
  auto* pElement = new DcmSequenceOfItems(t, 0);
  for (Item* item : sq->GetItems()) {
    // 0xFFFE, 0xE000 is the tag DICOM gives to a sequence item. One is made even for a null item
    // or one without a data set, so the number and order of items are kept.
    auto* pDcmItem = new DcmItem(DcmTag(0xFFFE, 0xE000, EVR_item), 0);
    Dataset* pDataset = item ? item->GetDataset() : nullptr;
    DCM_ASSERT(pDataset);
    if (pDataset) {
      for (Data* d : pDataset->GetDataList()) {
        DcmElement* e = ToDcmElement(d);
        // A value that cannot be converted is left out alone; its item and the rest of the
        // sequence remain.
        if (!e) continue;
        if (pDcmItem->Insert(e, false) != DCM_NORMAL) {
          DCM_ASSERT(false);
          delete e;
        }
      }
    }
    if (pElement->Append(pDcmItem) != DCM_NORMAL) {
      DCM_ASSERT(false);
      delete pDcmItem;
    }
  }
  return pElement;
}
