// Stores the image preset of the exam and probe in use in the running
// program with some of its words changed, as the preset panel's Apply
// stores a record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "src/kernel/HObject.h"
#include "zivudid/application/preset/HExamModeConfigLibServer.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/component/imaging/presets/HExamImgPresetServer.h"
#include "zivudid/component/imaging/presets/HImgPresetRecord.h"
#include "zivudid/component/ultrasys/src/algorithm/HImagingObjectIds.h"

// A word of the record and its value; wide: the 32-bit field at the word.
struct ImgPresetValue {
  int32_t word;
  int32_t value;
  bool wide = false;
};

inline void StoreImgPresetValues(std::initializer_list<ImgPresetValue> values) {
  HObject asker;
  const auto current = static_cast<uint32_t>(asker.SendMail(EXAM_LIBRARY_ID, MAIL_EXAM_CURRENT, 0, 0));
  const auto examMode = static_cast<uint16_t>(current & 0xFFFF);
  const auto probe = static_cast<intptr_t>(current >> 16);
  std::unique_ptr<uint8_t[]> block(
      reinterpret_cast<uint8_t*>(asker.SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_FETCH, examMode, probe)));
  ASSERT_NE(block, nullptr);
  ImgPresetRecord record;
  std::memcpy(record.bytes.data(), block.get(), kImgPresetRecordBytes);
  for (const ImgPresetValue& v : values)
    if (v.wide)
      record.SetLong(v.word, v.value);
    else
      record.SetWord(v.word, v.value);
  ASSERT_EQ(asker.SendMail(EXAM_MODE_MANAGER_ID, IMG_PRESET_MAIL_STORE, examMode,
                           reinterpret_cast<intptr_t>(record.bytes.data())),
            1);
}

inline void StoreImgPresetWord(int32_t word, int16_t value) { StoreImgPresetValues({{word, value}}); }
