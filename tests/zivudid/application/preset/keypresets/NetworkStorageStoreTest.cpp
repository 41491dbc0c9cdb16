// The network storage services in their preset file: a list set through the
// store's mail is saved at once and read back whole by a new store; the share
// password never stands in the file in plain bytes (Python reads the records),
// and the file and the machine's key are their owner's alone. An older
// file's plain password is taken and protected at the next save; a service
// cut short is dropped; a password sealed with another key loads as none.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KeyPresetsFixture.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/application/preset/keypresets/HNetworkStoragePreset.h"

namespace {

constexpr const char* kKey = "C:\\Corbanite\\app\\data\\machine.key";

std::string HexOf(const std::string& text) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : text) {
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// One text record: tag, length, the bytes.
void TextRecord(Records& r, uint32_t tag, const std::string& value) {
  r.Word(tag).Word(static_cast<uint32_t>(value.size()));
  r.bytes.insert(r.bytes.end(), value.begin(), value.end());
}

class NetworkStorageStore : public ::testing::Test {
 protected:
  NetworkStorageStore() {
    ResetObjectIds();
    GetPresetFramworkInterfaceHolder().Set(new HPsdHeader);
  }
  ~NetworkStorageStore() override {
    tree.reset();
    GetPresetFramworkInterfaceHolder().Destroy();
    ResetObjectIds();
  }
  HNetworkStoragePresetServer& Start() {
    tree.reset();
    tree = std::make_unique<Root>();
    store = new HNetworkStoragePresetServer(tree.get(), NETWORK_STORAGE_STORE_ID, 1038);
    char path[kPresetPathBuffer] = {};
    store->GetDataFilePath(path, sizeof path);
    file = path;
    return *store;
  }
  // The list a new store reads from a file holding these records.
  std::vector<HNetworkStoragePresetData> LoadFrom(const Records& r) {
    {
      Root parent;
      RawWriter writer(&parent, 1038, "NETWORK_STORAGE_PRESET_DATA", "Peripheral\\", "NetworkStoragePreset.PSD",
                       r.bytes);
      EXPECT_TRUE(writer.Save());
    }
    Start();
    std::vector<HNetworkStoragePresetData> list;
    Exchange(NETWORK_STORAGE_GET, &list);
    return list;
  }
  intptr_t Exchange(int32_t phase, std::vector<HNetworkStoragePresetData>* list) {
    HObject sender;
    return sender.SendMail(NETWORK_STORAGE_STORE_ID, MAIL_NETWORK_STORAGE_LIST, static_cast<uint16_t>(phase),
                           reinterpret_cast<intptr_t>(list));
  }
  // The records of the file as Python lists them, with the password
  // records' values.
  std::vector<std::string> Passwords() {
    std::vector<std::string> values;
    for (const std::string& line : PythonRecords(root.Host(file)))
      if (line.find("/0080403D ") != std::string::npos) values.push_back(line.substr(line.find(' ') + 1));
    return values;
  }

  TempRoot root;
  std::string file;
  std::unique_ptr<Root> tree;
  HNetworkStoragePresetServer* store = nullptr;
};

TEST_F(NetworkStorageStore, AListSetIsSavedAtOnceWithItsPasswordSealedAndComesBackWhole) {
  Start();
  HNetworkStoragePresetData ward{"Ward PC", "Z:", "10.0.0.7", "vet", "s3cret!", "Exams\\ward", true};
  HNetworkStoragePresetData guest{"Guest PC", "Y:", "10.0.0.8", "", "", "Public", false};
  std::vector<HNetworkStoragePresetData> list{ward, guest};
  EXPECT_EQ(Exchange(NETWORK_STORAGE_SET, &list), 1);
  EXPECT_EQ(Exchange(NETWORK_STORAGE_SET, nullptr), 0);
  // One password record (none for an empty password), and not the password.
  const std::vector<std::string> sealed = Passwords();
  ASSERT_EQ(sealed.size(), 1u);
  EXPECT_EQ(sealed[0].find(HexOf("s3cret!")), std::string::npos) << sealed[0];
  EXPECT_EQ(root.ReadFile(file).find("s3cret!"), std::string::npos);
  EXPECT_EQ(root.Mode(file) & 0777, 0600u);
  EXPECT_EQ(root.Mode(kKey) & 0777, 0600u);
  // The default flags as four big-endian bytes, in list order.
  std::vector<std::string> defaults;
  for (const std::string& line : PythonRecords(root.Host(file)))
    if (line.find("/00804040 ") != std::string::npos) defaults.push_back(line.substr(line.find(' ') + 1));
  EXPECT_EQ(defaults, (std::vector<std::string>{"00000001", "00000000"}));

  Start();
  std::vector<HNetworkStoragePresetData> back;
  EXPECT_EQ(Exchange(NETWORK_STORAGE_GET, &back), 1);
  EXPECT_EQ(back, list);

  // Another machine's key opens nothing: the service stays, without password.
  root.WriteFile(kKey, std::string(32, 'k'));
  Start();
  back.clear();
  Exchange(NETWORK_STORAGE_GET, &back);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].password, "");
  EXPECT_EQ(back[0].userName, "vet");
}

TEST_F(NetworkStorageStore, AnOlderPlainPasswordIsTakenAndSealedAtTheNextSaveAndACutServiceIsDropped) {
  Records r;
  {
    r.Open(0x804037).Open(0x804038);
    auto text = [&](uint32_t tag, const std::string& value) { TextRecord(r, tag, value); };
    text(0x804039, "Old PC");
    text(0x80403B, "10.0.0.9");
    text(0x80403D, "plainpw");
    r.Value(0x804040, 0x01000000);  // big-endian 1
    r.Close(0x804038).Open(0x804038);
    text(0x804039, "Cut PC");
  }
  std::vector<HNetworkStoragePresetData> list = LoadFrom(r);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, "Old PC");
  EXPECT_EQ(list[0].password, "plainpw");
  EXPECT_TRUE(list[0].isDefault);
  Exchange(NETWORK_STORAGE_SET, &list);
  ASSERT_EQ(Passwords().size(), 1u);
  EXPECT_NE(Passwords()[0], HexOf("plainpw"));
  EXPECT_EQ(root.ReadFile(file).find("plainpw"), std::string::npos);
  Start();
  list.clear();
  Exchange(NETWORK_STORAGE_GET, &list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].password, "plainpw");
}

// Bytes no save of ours writes: a value too long to hold, a group inside a
// service and a group of another kind in the list are passed over by their
// lengths, and what follows them still reads.
TEST_F(NetworkStorageStore, LongValuesAndForeignGroupsAreSkippedByLengthAndTheRestStillReads) {
  Records r;
  {
    auto text = [&](uint32_t tag, const std::string& value) { TextRecord(r, tag, value); };
    r.Open(0x804037).Open(0x804038);
    text(0x804039, "Ward PC");
    text(0x80403A, std::string(5000, 'x'));
    r.Open(0x804041);
    text(0x80403B, "10.9.9.9");
    r.Close(0x804041);
    text(0x80403B, "10.0.0.7");
    r.Close(0x804038).Open(0x804050);
    text(0x804039, "Foreign");
    r.Close(0x804050).Open(0x804038);
    text(0x804039, "Lab PC");
    r.Close(0x804038).Close(0x804037);
  }
  std::vector<HNetworkStoragePresetData> list = LoadFrom(r);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "Ward PC");
  EXPECT_EQ(list[0].device, "");
  EXPECT_EQ(list[0].ipAddress, "10.0.0.7");
  EXPECT_EQ(list[1].name, "Lab PC");
}

}  // namespace
