#include <gtest/gtest.h>

#include <string>

#include "support/TempRoot.h"
#include "zivudid/component/presetframework/HIOBuffer.h"
#include "zivudid/peripheral/file/HDrvSymbol.h"

namespace {

TEST(IOBuffer, LargeFileIsReadInChunksAndSeeksReloadThem) {
  HDrvSymbol::Instance().ResetToHostDefaults();
  TempRoot root;
  std::string data(600 * 1024, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  root.WriteFile("D:\\big.bin", data);
  HFileBuffer r("D:\\big.bin", IOB_READ);
  ASSERT_TRUE(r.Open());
  std::string back;
  char piece[4096];
  int32_t n;
  while ((n = r.Read(piece, sizeof piece)) > 0) back.append(piece, static_cast<size_t>(n));
  EXPECT_EQ(back, data);
  EXPECT_EQ(r.GetRawReads(), 2);  // 512 KB, then 88 KB
  EXPECT_TRUE(r.AtEnd());
  ASSERT_TRUE(r.Seek(60, 0));
  EXPECT_EQ(r.GetRawReads(), 3);  // the first chunk again
  ASSERT_EQ(r.Read(piece, 1), 1);
  EXPECT_EQ(piece[0], data[60]);
  EXPECT_FALSE(r.Seek(static_cast<int64_t>(data.size()) + 1, 0));
  EXPECT_EQ(r.Write("x", 1), 0);
  EXPECT_EQ(r.GetState(), IOB_WRONG_DIRECTION);
  r.Close();

  HFileBuffer w("D:\\out.bin", IOB_WRITE);
  ASSERT_TRUE(w.Open());
  EXPECT_EQ(w.Write(data.data(), static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
  EXPECT_EQ(w.GetRawWrites(), 1);
  EXPECT_FALSE(w.Seek(0, 0));
  EXPECT_EQ(w.GetState(), IOB_WRONG_DIRECTION);
  EXPECT_EQ(w.Write("tail", 4), 4);
  w.Close();
  EXPECT_TRUE(w.IsOk());
  EXPECT_EQ(root.ReadFile("D:\\out.bin"), data + "tail");

  HFileBuffer missing("D:\\none.bin", IOB_READ);
  EXPECT_FALSE(missing.Open());
  EXPECT_EQ(missing.GetState(), IOB_OPEN_FAILED);
}

TEST(IOBuffer, MemoryStreamsStopAtTheirEdges) {
  HMemBuffer w(IOB_WRITE, 10);
  EXPECT_EQ(w.Write("123456789012", 12), 10);
  EXPECT_EQ(w.Remaining(), 0);
  EXPECT_FALSE(w.Seek(0, 0));
  char block[] = "abcdef";
  HMemBuffer r(IOB_READ, block, 6);
  EXPECT_TRUE(r.Seek(-3, 0));
  EXPECT_EQ(r.Tell(), 0);
  EXPECT_TRUE(r.Seek(100, 1));
  EXPECT_EQ(r.Tell(), 6);
  EXPECT_TRUE(r.Seek(4, 0));
  char out[8] = {};
  EXPECT_EQ(r.Read(out, 8), 2);
  EXPECT_STREQ(out, "ef");
  EXPECT_EQ(r.Write("x", 1), 0);
}

}  // namespace
