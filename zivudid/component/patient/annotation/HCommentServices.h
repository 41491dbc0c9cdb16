#pragma once
// What the comment tools need of the rest of the program, as four small
// interfaces: the board's events (modes entered and left), the keys' states,
// the comment settings kept in other stores, and the stores and exam modes
// the libraries are filed under. Each base does nothing and answers 0 or
// false, so that the comment tools work alone (in their own tests); the
// program installs implementations that turn every call into one mail, by
// an explicit start-up call, never by static initialisers.
#include <cstdint>
#include <string>
#include <vector>

class HCascadingMenuSpec;
class HCommentDef;
class HFuncItem;

// The "Comment" key's function item.
constexpr int32_t COMMENT_KEY_ITEM = 45060;
class HMenuElemPackageSpec;

class HCommentEventNotifyInterface {
 public:
  virtual ~HCommentEventNotifyInterface() = default;
  virtual void OnTextModeEntered() {}
  virtual void OnTextModeLeft() {}
  virtual void OnArrowModeEntered() {}
  virtual void OnArrowModeLeft() {}
  // A line being drawn with the trackball started or ended.
  virtual void OnTraceStarted() {}
  virtual void OnTraceEnded() {}
  virtual void NotifyEnglishChanged(bool) {}
  // The "arrow" key pressed on the board's behalf; the arrow and font sizes
  // stepped (the index now on).
  virtual void NotifyArrowKey() {}
  virtual void NotifyFontSizeChanged(int32_t) {}
  virtual void NotifyArrowSizeChanged(int32_t) {}
};

class HKeyBoardControlForCommentInterface {
 public:
  virtual ~HKeyBoardControlForCommentInterface() = default;
  // The "Comment" and "arrow" keys shown on (their mode is on) or off.
  virtual void SetCommentKeyState(bool) {}
  virtual void SetArrowKeyState(bool) {}
  virtual void SetCapsLock(bool) {}
  virtual bool IsCapsLock() { return false; }
};

// The exam modes as the comment libraries see them: an id and a name.
struct HCommentExamModeEntry {
  int32_t id = 0;
  std::string name;  // at most 63 bytes
};

class HCommentCommInterface {
 public:
  static constexpr size_t kExamModeNameChars = 63;
  virtual ~HCommentCommInterface() = default;
  // The "Font Size" key masked (true) or offered.
  virtual void SetFontSizeKeyState(bool) {}
  // The "Comment" key's item as the catalogue holds it now, appended; the
  // board takes no typing while it is masked. It needs nothing of the
  // program, so the base does it.
  virtual void AddCommentKeyItem(std::vector<HFuncItem>& list);
  // A menu's rows: a library of the title's list (its index in that list)
  // and a library text. They need nothing of the program, so the base
  // appends them too.
  virtual void AddLibraryItem(HMenuElemPackageSpec& spec, const char* name, int32_t index);
  virtual void AddCommentItem(HMenuElemPackageSpec& spec, const HCommentDef* comment, bool english);
  // The exam modes the program knows, in its order, at most `capacity`.
  virtual std::vector<HCommentExamModeEntry> GetExamModeList(size_t) { return {}; }
  // The rows that change what the board's size and language keys change,
  // after a library's texts.
  virtual void AddSizeItems(HCascadingMenuSpec&) {}
  // The shared comment store written or read again.
  virtual void SaveCommonComments() {}
  virtual void ReloadCommonComments() {}
  // An exam mode's comment store written, read again, or put back to its
  // factory block.
  virtual void SaveComments(int32_t) {}
  virtual void ReloadComments(int32_t) {}
  virtual void ReloadCommentBlock(int32_t) {}
  // The standard library of a package (0..9), 1020 for any other; the
  // package of a standard library, 0 for any other id; the standard library
  // of an exam mode's package.
  static int32_t LibraryOfPackage(int32_t package);
  static int32_t PackageOfLibrary(int32_t libraryId);
  int32_t LibraryOfExamMode(int32_t examMode);
};

class HCommentPresetParamCheckInterface {
 public:
  virtual ~HCommentPresetParamCheckInterface() = default;
  // The general presets' comment font size (0..2).
  virtual int32_t GetDefaultFontSize() { return 0; }
  // The general presets' other comment size (0..2); nothing reads it yet.
  virtual int32_t GetSecondSizeSetting() { return 0; }
  // Whether comments go when the exam mode or the probe changes.
  virtual bool IsClearOnChange() { return false; }
  // The key of the current probe and exam mode that comment libraries are
  // filed under.
  virtual int32_t GetCurrentExamKey() { return 0; }
  // The user-interface language; 1 is English.
  virtual int32_t GetLanguage() { return 1; }
  // The package (0..9) of an exam mode; -1 for none.
  virtual int32_t GetPackageOfExamMode(int32_t) { return -1; }
  // Every package, 0 to 9.
  static std::vector<int32_t> GetPackages();
  // The packages whose built-in comment libraries are offered: every one.
  virtual void FillAvailableCategories(std::vector<int32_t>& out) { out = GetPackages(); }
  // The exam modes configured for the connected probe.
  virtual std::vector<int32_t> GetExamModesOfProbe() { return {}; }
};

// The comment tools' own entry for the rest of the program; it keeps no
// state and is made on first request.
class HCommentToolInterface {
 public:
  static HCommentToolInterface& GetInstance();
  virtual ~HCommentToolInterface() = default;
};

// The installed implementations, or the do-nothing bases before (and
// after) the program's start-up call; never null.
HCommentEventNotifyInterface& GetCommentEventNotify();
HKeyBoardControlForCommentInterface& GetKeyBoardControlForComment();
HCommentCommInterface& GetCommentComm();
HCommentPresetParamCheckInterface& GetCommentPresetParamCheck();

// The program's implementations, owned by the caller, who takes them away
// again (null puts the base back) before they go.
struct HCommentServices {
  HCommentEventNotifyInterface* events = nullptr;
  HKeyBoardControlForCommentInterface* keys = nullptr;
  HCommentCommInterface* comm = nullptr;
  HCommentPresetParamCheckInterface* check = nullptr;
};
void SetCommentServices(const HCommentServices& services);
