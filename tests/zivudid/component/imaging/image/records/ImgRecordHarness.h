#pragma once
// Helpers of the record tests: every written field of a record set to a value of its
// own (so that a field that is written under another's tag, or not at all,
// shows), a field-by-field comparison that names the tag, and a trip through
// a real file with large values left in the file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/imaging/image/HImgParaRecord.h"
#include "zivudid/peripheral/file/HDataSet.h"
#include "zivudid/peripheral/file/HFile.h"

template <typename Record>
void FillFields(Record& record) {
  using Fields = typename Record::FieldsType;
  auto* base = reinterpret_cast<uint8_t*>(static_cast<Fields*>(&record));
  for (const HImgParaField& f : Fields::Table()) {
    if (f.tag == 0) continue;  // held in memory only: no file carries it
    uint8_t* p = base + f.offset;
    const int32_t seed = f.tag;
    switch (f.type) {
      case HImgParaFieldType::U8:
        // Flags hold 0 or 1; every other byte field has room for more.
        std::memset(p, f.store == HImgParaStore::Flag ? 1 : (seed & 0x7F) | 1, f.size);
        break;
      case HImgParaFieldType::I16: {
        auto v = static_cast<int16_t>(-seed);
        std::memcpy(p, &v, 2);
        break;
      }
      case HImgParaFieldType::F32:
      case HImgParaFieldType::F32Pair:
        for (uint16_t i = 0; i < f.size; i += 4) {
          float v = static_cast<float>(seed) + 0.25f * (i / 4 + 1);
          std::memcpy(p + i, &v, 4);
        }
        break;
      case HImgParaFieldType::Text: {
        const std::string text = "T" + std::to_string(seed);
        std::memset(p, 0, f.size);
        std::memcpy(p, text.data(), std::min<size_t>(text.size(), f.size - 1u));
        break;
      }
      case HImgParaFieldType::ColorMap: {
        HColorMapState s{1, seed, seed + 1};
        std::memcpy(p, &s, sizeof s);
        break;
      }
      case HImgParaFieldType::Bytes:
        for (uint16_t i = 0; i < f.size; ++i) p[i] = static_cast<uint8_t>(seed + i * 7);
        break;
      default:
        for (uint16_t i = 0; i < f.size; i += 4) {
          int32_t v = seed * 1000 + 7 + i;
          std::memcpy(p + i, &v, 4);
        }
    }
  }
}

template <typename Record>
void ExpectFieldsEqual(const Record& a, const Record& b) {
  using Fields = typename Record::FieldsType;
  const auto* pa = reinterpret_cast<const uint8_t*>(static_cast<const Fields*>(&a));
  const auto* pb = reinterpret_cast<const uint8_t*>(static_cast<const Fields*>(&b));
  for (const HImgParaField& f : Fields::Table()) {
    if (f.type == HImgParaFieldType::ColorMap) {
      EXPECT_TRUE(*reinterpret_cast<const HColorMapState*>(pa + f.offset) ==
                  *reinterpret_cast<const HColorMapState*>(pb + f.offset))
          << "tag " << f.tag;
      continue;
    }
    EXPECT_EQ(std::memcmp(pa + f.offset, pb + f.offset, f.size), 0) << "tag " << f.tag << " offset " << f.offset;
  }
}

// Writes the record into a data set, the set into a file, reads the file
// back with values from lazyAbove bytes on left in the file, and reads the
// record from there.
template <typename Record>
bool RoundTripThroughFile(const Record& record, Record& back, int32_t tag, int32_t lazyAbove = 100000) {
  TempRoot root;
  HDataSet set(TAG_KIND_INT);
  if (!record.WriteElement(&set, tag)) return false;
  HFile out;
  if (!out.Open("D:\\rec.bin", HFile::MODE_CREATE_TRUNCATE) || !set.Write(out) || !out.Close()) return false;
  HFile in;
  if (!in.Open("D:\\rec.bin", HFile::MODE_READ)) return false;
  HDataSet read(TAG_KIND_INT);
  read.SetLazyLoadThreshold(lazyAbove);
  if (!read.Read(in)) return false;
  return back.ReadElement(&read, tag, &in);
}
