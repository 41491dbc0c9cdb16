#pragma once
// Version sources of the boards: each reads one register (or knows it has
// nothing to read) and answers its text; "?" stands for a version not read.
// The start-up registration lists none of them; the service tools create
// them for the items they show.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "zivudid/application/periapp/driver/HDriverVersion.h"
#include "zivudid/component/Maintenance/HVersionItems.h"

// The backbone board's scan controller (register 0x00100080): eight
// zero-filled hexadecimal digits; "?" for 0xFFFFFFFF or a failed read.
class HVersionFromScanCtrl : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}
};

// An FPGA's version register on the backbone board. The source text is
// "selector" or "selector,register" (hexadecimal register, default
// 0x04000010): selector 1 to 4 takes byte 3 down to byte 0 of the word, 0
// the whole word; selectors 5 and 6 first write 16 or 0 to 0x4F000050 and
// take the whole word.
class HVersionFromFPGA : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char* text) override;

 private:
  int32_t m_selector = 0;
  uint32_t m_register = 0x04000010;
};

// The boards' registers by the item id: 0xF074/0xF075 backbone 0x04000400/
// 0x04000404, 0xF077/0xF078 0x02400000/0x02400004, 0xF079/0xF07A 0x00200000/
// 0x00200004 as "0x%08x"; 0xF07E the multi-function board's register 1 as
// "0x%08x", 0xF07D its version word (registers 51 to 54) as "0x%08x";
// 0xF072 the CW board (backbone 0x02400294; all ones: "Unconnected"),
// 0xF08A backbone 0x00200068 and 0xF07B the multi-function board's register
// 2 as "%d.%d.%d" of the low byte's bits 4 to 7, 1 to 3 and 0; 0xF08C and
// 0xF08D have no board ("Unconnected"). Other ids "?".
class HVersionFromAdrress : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}
};

// The probe board answers no version of its own.
class HVersionFromProbeBoard : public HVersionGet {
 public:
  std::string GetVersion(int32_t) override { return "00000000"; }
  void SetSource(const char*) override {}
};

// A source whose text is its mode number.
class HModeVersionGet : public HVersionGet {
 public:
  explicit HModeVersionGet(int32_t mode) : m_mode(mode), m_default(mode) {}
  void SetSource(const char* text) override { m_mode = text ? std::atoi(text) : m_default; }

 protected:
  int32_t m_mode;

 private:
  int32_t m_default;
};

// Items whose source has nothing to read: always "?".
class HVersionFromFp2 : public HModeVersionGet {
 public:
  HVersionFromFp2() : HModeVersionGet(0) {}
  std::string GetVersion(int32_t) override { return "?"; }
};
class HVersionFromPinYinMap : public HVersionGet {
 public:
  std::string GetVersion(int32_t) override { return "?"; }
  void SetSource(const char*) override {}
};

// The power board and the batteries by the item id: 0xF087 the board's
// firmware (its two nibbles, "%ld.%ld"), 0xF088 the board's card version
// ("%ld.%ld.%ld" of bits 4 to 7, 1 to 3 and 0), both kept after their first
// read; 0xF085 the batteries' own versions ("L:0x%08x,R:0x%08x"), asked
// every time: with one missing, "L:" and "R:" say which is connected.
class HVersionFromBattery : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}

 private:
  std::map<int32_t, std::string> m_read;
};

// Version words of the multi-function board, read as records: the digital
// board's (word 8, "%x" of bits 20 to 27) and the first front panel's
// (word 4, "%x"); each kept after its first read.
class HVersionFromDigiboard : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}

 private:
  std::string m_read;
};
class HVersionFromFp1 : public HVersionGet {
 public:
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}

 private:
  std::string m_read;
};

// The 4D board's word of the front end (the backbone's register 0x02400298,
// next to the CW board's). The source text is the mode, default 1: mode 1
// "%2x" of bits 8 to 15; mode 0 "%d.%d.%d" of the low byte's bits 4 to 7, 1
// to 3 and 0; other modes "?". A word that cannot be read or reads all ones
// is no board: "Unconnected".
class HVersionFrom4Dboard : public HModeVersionGet {
 public:
  static constexpr uint32_t kRegister = 0x02400298;
  HVersionFrom4Dboard() : HModeVersionGet(1) {}
  std::string GetVersion(int32_t id) override;
};

// Driver versions of the boards' device interfaces (see HDriverVersion.h):
// HVersionFromDriver by the mode in its source text (0 the backbone board,
// 1 the multi-function board) as "%d.%d.%d.%d"; the key device's, the MFD's
// and the SPD's as "%x%x" of the version's high and low 32 bits. "?" when
// none is read.
class HVersionFromDriver : public HModeVersionGet {
 public:
  HVersionFromDriver() : HModeVersionGet(0) {}
  std::string GetVersion(int32_t id) override;
};
class HDriverHalvesVersion : public HVersionGet {
 public:
  explicit HDriverHalvesVersion(const char* interfaceGuid) : m_guid(interfaceGuid) {}
  std::string GetVersion(int32_t id) override;
  void SetSource(const char*) override {}

 private:
  const char* m_guid;
};
class HVersionFromKbd : public HDriverHalvesVersion {
 public:
  HVersionFromKbd() : HDriverHalvesVersion(kUsbKeyInterface) {}
};
class HVersionFromMfd : public HDriverHalvesVersion {
 public:
  HVersionFromMfd() : HDriverHalvesVersion(kMfdInterface) {}
};
class HVersionFromSpd : public HDriverHalvesVersion {
 public:
  HVersionFromSpd() : HDriverHalvesVersion(kSpdInterface) {}
};

// The ECG module's version record (three bytes, asked through the ECG
// control): mode 0 "%d.%d" of byte 2's nibbles, mode 1 "%d.%d.%d" of byte
// 1's bits 4 to 7, 1 to 3 and 0, mode 2 "%x.%x" of byte 0's nibbles; a
// module not connected "Unconnected". Kept after the first read.
class HVersionFromEcg : public HModeVersionGet {
 public:
  HVersionFromEcg() : HModeVersionGet(0) {}
  std::string GetVersion(int32_t id) override;

 private:
  std::string m_read;
};

// The control panel's program version through the panel object's answer
// mails: mode 0 the one-byte answer (mail 563) as "%d.%d.%d" of bits 4 to 7,
// 1 to 3 and 0; modes 1 and 2 the five-byte answer (mail 564): "%d.%d" of
// byte 4's nibbles, "0x" and the nibbles of bytes 3 down to 0. Kept after
// the first answer; "?" while the panel gives none.
class HVersionFromKeyboard : public HModeVersionGet {
 public:
  HVersionFromKeyboard() : HModeVersionGet(0) {}
  std::string GetVersion(int32_t id) override;

 private:
  std::string m_read;
};
