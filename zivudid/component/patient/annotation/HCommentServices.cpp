#include "zivudid/component/patient/annotation/HCommentServices.h"

#include "zivudid/component/patient/annotation/HCommentLib.h"
#include "zivudid/component/patient/annotation/HCommentMenu.h"
#include "zivudid/framework/arch/HUICenter.h"

namespace {

// The do-nothing bases, and what is installed over them. Set and read on
// the application thread only.
HCommentEventNotifyInterface g_noEvents;
HKeyBoardControlForCommentInterface g_noKeys;
HCommentCommInterface g_noComm;
HCommentPresetParamCheckInterface g_noCheck;
HCommentServices g_installed;

constexpr int32_t kPackages = 10;

}  // namespace

HCommentEventNotifyInterface& GetCommentEventNotify() { return g_installed.events ? *g_installed.events : g_noEvents; }
HKeyBoardControlForCommentInterface& GetKeyBoardControlForComment() {
  return g_installed.keys ? *g_installed.keys : g_noKeys;
}
HCommentCommInterface& GetCommentComm() { return g_installed.comm ? *g_installed.comm : g_noComm; }
HCommentPresetParamCheckInterface& GetCommentPresetParamCheck() {
  return g_installed.check ? *g_installed.check : g_noCheck;
}

void SetCommentServices(const HCommentServices& services) { g_installed = services; }

// The package table is the category table of the libraries: package n's
// standard library is category n's.
int32_t HCommentCommInterface::LibraryOfPackage(int32_t package) {
  return package >= 0 && package < kPackages ? CommentLibraryOfCategory(package) : CommentLibraryOfCategory(0);
}

int32_t HCommentCommInterface::PackageOfLibrary(int32_t libraryId) { return CommentCategoryOfLibrary(libraryId); }

int32_t HCommentCommInterface::LibraryOfExamMode(int32_t examMode) {
  return LibraryOfPackage(GetCommentPresetParamCheck().GetPackageOfExamMode(examMode));
}

std::vector<int32_t> HCommentPresetParamCheckInterface::GetPackages() {
  std::vector<int32_t> packages;
  for (int32_t p = 0; p < kPackages; ++p) packages.push_back(p);
  return packages;
}

HCommentToolInterface& HCommentToolInterface::GetInstance() {
  static HCommentToolInterface tool;
  return tool;
}

void HCommentCommInterface::AddCommentKeyItem(std::vector<HFuncItem>& list) {
  HFuncItem item;
  GetFuncItemCatalog().Find(item, COMMENT_KEY_ITEM);
  list.push_back(item);
}

void HCommentCommInterface::AddLibraryItem(HMenuElemPackageSpec& spec, const char* name, int32_t index) {
  spec.AddElement(new HMenuShareFuncItemSpec(COMMENT_FUNC_PICK_LIBRARY, name, index));
}

void HCommentCommInterface::AddCommentItem(HMenuElemPackageSpec& spec, const HCommentDef* comment, bool english) {
  spec.AddElement(new HCommentMenuItemSpec(comment, english));
}
