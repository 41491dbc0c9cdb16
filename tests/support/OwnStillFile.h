#pragma once
// A small own image file as the saver leaves it: a container of one item,
// then the application data with a date and a cover (of two pixels,
// 0xA0B0C0 and 0x010203, unless given), for the readers and converters of
// own files.
#include <gtest/gtest.h>

#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/imaging/cine/HOwnFile.h"
#include "zivudid/peripheral/file/HDataSet.h"

// kind is the container's kind word ("SFR", "MFR", or another to refuse);
// the cover holds the screen pixels (0x00RRGGBB, rows top first).
inline std::string WriteOwnFile(TempRoot& root, const std::string& path, HOwnFileDate date, const char* kind,
                                const uint32_t* screen, int32_t width, int32_t height) {
  root.WriteFile(path, std::string(1024, '\0'));
  HIntIDTag one(1);
  HGroupElement container(TAG_KIND_INT, &one);
  uint8_t item[4] = {};
  AddIntTagValue(item, 4, 1, &container);
  EXPECT_TRUE(HOwnFile::WriteContainer(path, kind, "MFrame", container));
  HOwnFileAppData data;
  data.date = date;
  data.hasCover = true;
  data.cover = HOwnFileCover::FromScreen(screen, width, height);
  EXPECT_TRUE(HOwnFile::AppendApplicationData(path, data));
  return path;
}

inline std::string WriteTwoPixelOwnFile(TempRoot& root, const std::string& path, HOwnFileDate date,
                                        const char* kind) {
  const uint32_t screen[2] = {0x00A0B0C0, 0x00010203};
  return WriteOwnFile(root, path, date, kind, screen, 2, 1);
}
