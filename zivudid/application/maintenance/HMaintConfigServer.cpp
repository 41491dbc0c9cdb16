/*
 * Answers the program's questions about the product's branding and installs a new set of branding
 * pictures. HMaintConfigServer holds one HMaintResourceManager, loaded in its constructor from the
 * configured folder, and OnMail hands out pointers into it or to fixed texts. Load must come
 * first, since it sets the file names and the source folder from which the other steps build their
 * paths. ApplyProductConfig uses a second manager and runs Load, VerifyBitmaps, Install and
 * ReportResult in that order. Those steps share m_errors, a set of codes that MaintErrorText turns
 * into text.
 */
#include "zivudid/application/maintenance/HMaintConfigServer.h"

#include <algorithm>
#include <cstring>

#include "src/kernel/HEnvironmentConfig.h"
#include "src/kernel/HProjectOption.h"
#include "zivudid/application/preset/keypresets/HScreenSaver.h"
#include "zivudid/framework/commontool/pictures/HPhotoFile.h"
#include "zivudid/peripheral/file/HByteOrder.h"
#include "zivudid/peripheral/file/HFile.h"
#include "zivudid/peripheral/file/HFileFind.h"
#include "zivudid/peripheral/file/HFileUtil.h"
#include "zivudid/framework/arch/HTaskMsgManager.h"
#include "zivudid/framework/commontool/HTranslate.h"

namespace {
// Each row is key, width, height and bit count: key 4 asks for 100 x 45 at 24 bits. A key without
// a row, such as 9 or 16, is refused by CheckBitmapFile and LoadBitmap alike.
constexpr HLogoGeometry kGeometry[] = {
    {4, 100, 45, 24},   {5, 1024, 768, 24}, {6, 1024, 768, 24}, {7, 24, 24, 24},  {8, 640, 480, 4},
    {10, 24, 24, 24},   {11, 24, 24, 24},   {12, 800, 600, 24}, {13, 2080, 1024, 24}, {14, 108, 97, 24},
    {15, 24, 24, 24},   {17, 24, 24, 24},   {18, 24, 24, 24},   {19, 24, 24, 24}, {20, 400, 400, 24},
};
constexpr const char* kScreenSaverFile = "C:\\T7\\app\\config\\screenSave.bmp";
// A pack's header: width, height and bit count.
constexpr size_t kPackHeader = 12;
// No logo or screen picture is wider or higher than this.
constexpr uint32_t kMaxPackSide = 8192;
// The secondary product name: nothing in this system sets one.
const char* const kSecondaryProductName = "";

bool Exists(const std::string& path) { return HFsObj().IsFileExist(path.c_str()); }
}  // namespace

const HLogoGeometry* FindLogoGeometry(int32_t key) {
  for (const HLogoGeometry& g : kGeometry)
    if (g.key == key) return &g;
  return nullptr;
}

// Reads just the two headers, 14 and 40 bytes, and never the pixels, so a file cut off after its
// headers still passes. An unknown key, a null path or a file shorter than 54 bytes fails.
bool CheckBitmapFile(const char* path, int32_t key) {
  const HLogoGeometry* g = FindLogoGeometry(key);
  HFile file;
  if (!g || !path || !file.Open(path, HFile::MODE_READ)) return false;
  uint8_t head[14], info[40];
  // A BMP starts with the letters "BM", the bytes 0x42 and 0x4D, which read as a little-endian
  // word give 0x4D42.
  if (file.Read(head, 14) != 14 || GetLE16(head) != 0x4D42) return false;
  if (file.Read(info, 40) != 40) return false;
  const int32_t width = static_cast<int32_t>(GetLE32(info + 4));
  // The height is signed: -768 counts as 768 rows. The negation is done in 64 bits because
  // -2147483648 has no positive counterpart in 32.
  const int32_t height = static_cast<int32_t>(GetLE32(info + 8));
  // Both row orders: a negative height is a top-down picture.
  const int64_t rows = height < 0 ? -int64_t{height} : height;
  // In the info header the compression is at offset 16, where 0 means uncompressed, and the bit
  // count at offset 14.
  return GetLE32(info + 16) == 0 && GetLE16(info + 14) == g->bits && width == g->width && rows == g->height;
}

// The code is the position in kTexts, so 8 gives "Failure in copying bitmap files!". The methods
// below record codes as plain numbers; moving a text would attach it to the wrong failure.
const char* MaintErrorText(int32_t code) {
  static constexpr const char* kTexts[] = {"",
                                           "Failed to parse config script!",
                                           "Model verification failed!",
                                           "Failure in verifying product logo bitmap file!",
                                           "Failure in verifying screensave logo bitmap file!",
                                           "Failure in verifying boot logo bitmap file!",
                                           "Failure in verifying sys boot logo bitmap file!",
                                           "Failure in verifying active logo bitmap file!",
                                           "Failure in copying bitmap files!",
                                           "Failure in verifying contrast active logo bitmap file!",
                                           "Failure in verifying tissue active logo bitmap file!",
                                           "Failure in verifying touchscr active logo bitmap file!",
                                           "Failure in verifying twoscr active logo bitmap file!",
                                           "Failure in verifying hospital logo bitmap file!",
                                           "Failure in verifying inactive logo bitmap file!"};
  return code > 0 && code < static_cast<int32_t>(std::size(kTexts)) ? kTexts[code] : "";
}

HMaintFileParser::HMaintFileParser() : manufacturer(kConfigManufacturer) {}

// Fills in fixed values and reads no script; the path argument is ignored. An empty file name
// means the set has no such picture, and VerifyBitmaps and Install pass over the hospital logos
// for that reason.
bool HMaintFileParser::LoadDefaults(const char*) {
  loaded = true;
  modelMatches = true;
  productLogo = true;
  secondFlag = false;
  thirdFlag = 1;
  model = "T7";
  manufacturer = "   ";
  productLogoFile = "logo.bmp";
  bootLogoFile = "Lumor_main_vet.bmp";
  sysBootFile.clear();
  // Compares the first three characters only and minds the case: "rux-2" selects the Rux icons,
  // "Rux" does not.
  const bool rux = std::strncmp(HProjectOption::GetInstance().GetString(PROJECT_OPTION_MANUFACTURER), "rux", 3) == 0;
  probeFile = rux ? "Probe_Rux.bmp" : "Probe.bmp";
  noProbeFile = rux ? "Non_Probe_Rux.bmp" : "Non_Probe.bmp";
  contrastFile = "Constrst_Probe.bmp";
  tissueFile = "Tissue_Probe.bmp";
  smallHospitalFile.clear();
  largeHospitalFile.clear();
  return true;
}

// Works out names and paths but decodes no picture. The folder must end in a backslash, since file
// names are appended to it directly: "C:\set\" and "logo.bmp" give "C:\set\logo.bmp".
bool HMaintResourceManager::Load(const char* folder) {
  m_errors.clear();
  if (!folder) return false;
  m_sourceFolder = folder;
  if (!m_config.LoadDefaults(nullptr)) {
    m_errors.insert(m_config.modelMatches ? 1 : 2);
    return false;
  }
  // A boot logo on the hard disk goes before the set's own. The fallback path is stored without a
  // look at whether the file is there.
  const std::string onDisk = "\\Hard Disk\\" + m_config.bootLogoFile;
  m_bootLogoPath = Exists(onDisk) ? onDisk : m_sourceFolder + m_config.bootLogoFile;
  if (!m_config.largeHospitalFile.empty()) m_largeHospitalPath = m_sourceFolder + m_config.largeHospitalFile;
  if (!m_config.smallHospitalFile.empty()) m_smallHospitalPath = m_sourceFolder + m_config.smallHospitalFile;
  return true;
}

// The extension picks the decoder, and the decoded picture must then match the key's size and
// depth exactly; nothing is scaled or converted. A failure up to that point leaves the caller's
// pack as it was.
bool HMaintResourceManager::LoadBitmap(const std::string& path, HLogoPack& out, int32_t key) {
  const HLogoGeometry* g = FindLogoGeometry(key);
  if (!m_config.loaded || !g) return false;
  std::unique_ptr<HPhotoFile> file(CreatePhotoFileByExtension(path.c_str()));
  if (!file || !file->Load(path.c_str())) return false;
  HDIB picture;
  file->GetDib(picture);
  if (picture.GetWidth() != g->width || picture.GetHeight() != g->height || picture.GetBitCount() != g->bits ||
      !picture.GetBits())
    return false;
  // The pixels are copied because the decoded picture ends with this function. The new picture
  // points into the block, so the block has to be filled first; the old picture is stale until the
  // next line replaces it.
  PackDib(picture, out.block);
  out.dib = MakeDibFromPack(out.block);
  return out.dib != nullptr;
}

void PackDib(const HDIB& picture, std::vector<uint8_t>& pack) {
  // A picture without pixels, or with a negative size, gives a pack of the 12 header bytes alone.
  const size_t size = picture.GetBits() ? static_cast<size_t>(std::max<int64_t>(picture.ImageSize(), 0)) : 0;
  // The swap frees the old block at once, so a large old picture and its replacement are not held
  // in memory together.
  std::vector<uint8_t>().swap(pack);
  pack.assign(size + kPackHeader, 0);
  PutLE32(pack.data(), static_cast<uint32_t>(picture.GetWidth()));
  PutLE32(pack.data() + 4, static_cast<uint32_t>(picture.GetHeight()));
  PutLE32(pack.data() + 8, static_cast<uint32_t>(picture.GetBitCount()));
  if (size) std::memcpy(pack.data() + kPackHeader, picture.GetBits(), size);
}

// The header is checked before use because the picture reads its pixels straight from the block.
std::unique_ptr<HDIB> MakeDibFromPack(std::vector<uint8_t>& pack) {
  if (pack.size() < kPackHeader) return nullptr;
  const uint32_t width = GetLE32(pack.data()), height = GetLE32(pack.data() + 4), bits = GetLE32(pack.data() + 8);
  if (width == 0 || height == 0 || width > kMaxPackSide || height > kMaxPackSide ||
      (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return nullptr;
  // Counted in 64 bits. A 100 x 45 picture at 24 bits needs 24 * 100 * 45 / 8 = 13500 bytes after
  // the header, so its pack must hold at least 13512.
  if (uint64_t{bits} * width * height / 8 > pack.size() - kPackHeader) return nullptr;
  // The constructor takes the height before the width. Resizing the pack later, for instance by
  // another PackDib, would leave this picture pointing at freed memory.
  return std::make_unique<HDIB>(static_cast<int32_t>(height), static_cast<int32_t>(width), static_cast<int32_t>(bits),
                                pack.data() + kPackHeader);
}

// Slots and geometry keys are separate numbers in different orders: the tissue icon is slot 1 with
// key 11, the contrast icon slot 2 with key 10.
bool HMaintResourceManager::LoadProbeIcons() {
  struct Icon {
    int32_t index;
    const std::string* file;
    int32_t key;
  } icons[] = {{ICON_ACTIVE, &m_config.probeFile, 7},
               {ICON_TISSUE, &m_config.tissueFile, 11},
               {ICON_CONTRAST, &m_config.contrastFile, 10},
               {ICON_INACTIVE, &m_config.noProbeFile, 15}};
  bool all = true;
  // LoadBitmap stands left of the "&&", so one bad icon makes the result false but does not keep
  // the later ones from loading.
  for (const Icon& icon : icons)
    all = LoadBitmap(m_sourceFolder + *icon.file, m_probeIcons[static_cast<size_t>(icon.index)], icon.key) && all;
  return all;
}

bool HMaintResourceManager::LoadLogos() {
  bool all = true;
  if (m_config.productLogo) all = LoadBitmap(m_sourceFolder + m_config.productLogoFile, m_productLogo, 4);
  // The icons are loaded first in this expression, so that a failed product logo does not skip
  // them.
  return LoadProbeIcons() && all;
}

// Reads the file anew on each call, so a changed picture shows without a restart. The picture from
// the previous call is destroyed here, and its pointer must no longer be used. A missing or
// unfitting file gives null.
const HDIB* HMaintResourceManager::LoadScreenSaverLogo() {
  m_screenSaver = HLogoPack{};
  if (Exists(kScreenSaverFile)) LoadBitmap(kScreenSaverFile, m_screenSaver, 6);
  return m_screenSaver.dib.get();
}

const HDIB* HMaintResourceManager::ProbeIconPicture(int32_t index) const {
  return index >= 0 && index < 4 ? m_probeIcons[static_cast<size_t>(index)].dib.get() : nullptr;
}

// When Load refuses the folder the server still comes up: its pictures stay null and the mails are
// answered all the same.
HMaintConfigServer::HMaintConfigServer(HObject* parent) : HObject(parent, kId) {
  if (m_resources.Load(HEnvironmentConfig::Instance().GetValue("CONFIG_SCRIPT_FILE_DIR"))) m_resources.LoadLogos();
}

namespace {
// A file name of the set: plain, inside the set's folder.
bool IsPlainName(const std::string& name) {
  // A separator or a colon could lead out of the set's folder. Two dots are refused anywhere in
  // the name, so "logo..bmp" fails as well.
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == '\\' || c == '/' || c == ':') return false;
  return true;
}
}  // namespace

bool HMaintResourceManager::VerifyBitmaps() {
  m_errors.clear();
  if (!m_config.loaded) return false;
  // Takes the geometry key first, then the error code; for the contrast icon these are 10 and 9.
  // An empty name counts as a failure, so pictures that may be absent are tested for an empty name
  // before the call.
  const auto check = [&](const std::string& name, int32_t key, int32_t code) {
    if (!IsPlainName(name) || !CheckBitmapFile((m_sourceFolder + name).c_str(), key)) m_errors.insert(code);
  };
  if (m_config.productLogo) check(m_config.productLogoFile, 4, 3);
  // Checks the file in the set's folder and not m_bootLogoPath, which may point to the hard disk,
  // because Install copies the one from the set.
  check(m_config.bootLogoFile, 5, 5);
  check(m_config.probeFile, 7, 7);
  check(m_config.contrastFile, 10, 9);
  check(m_config.tissueFile, 11, 10);
  // The host starts without a boot picture of ours: there is none to check.
  if (!m_config.smallHospitalFile.empty()) check(m_config.smallHospitalFile, 14, 13);
  // Both hospital logos use code 13; as m_errors is a set, the text appears once even when both
  // fail.
  if (!m_config.largeHospitalFile.empty()) check(m_config.largeHospitalFile, 20, 13);
  if (!m_config.noProbeFile.empty()) check(m_config.noProbeFile, 15, 14);
  return m_errors.empty();
}

// Does not check the pictures and wipes the codes recorded so far, so it should run only after
// VerifyBitmaps has passed.
bool HMaintResourceManager::Install() {
  m_errors.clear();
  if (!m_config.loaded) return false;
  std::vector<std::string> files;
  if (m_config.productLogo) files.push_back(m_sourceFolder + m_config.productLogoFile);
  for (const std::string* name : {&m_config.bootLogoFile, &m_config.probeFile, &m_config.noProbeFile,
                                  &m_config.contrastFile, &m_config.tissueFile, &m_config.smallHospitalFile,
                                  &m_config.largeHospitalFile})
    if (!name->empty()) files.push_back(m_sourceFolder + *name);
  // The target is the configured folder, not the set's own. Its trailing backslashes have to go
  // before the suffixes are added: "C:\cfg\" must become "C:\cfg.new", not "C:\cfg\.new".
  const char* setting = HEnvironmentConfig::Instance().GetValue("CONFIG_SCRIPT_FILE_DIR");
  std::string folder = setting ? setting : "";
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const auto failed = [&] {
    m_errors.insert(8);
    return false;
  };
  // Refuses an empty setting and a bare drive: "C:\" is down to "C:" by now, and a whole drive
  // cannot be swapped by rename.
  if (folder.size() < 3) return failed();
  const std::string staged = folder + ".new", old = folder + ".old";
  HFileUtilInquire replace(true, true);
  HFsObj fs;
  // Files left in the staging folder by an interrupted run would otherwise end up in the new set.
  HFileUtil::DeleteFolder(staged.c_str(), nullptr, &replace);
  HFileUtil copier;
  if (!copier.MakeDirs((staged + "\\").c_str()) || !copier.CopyFilesTo((staged + "\\").c_str(), files, nullptr, &replace)) {
    HFileUtil::DeleteFolder(staged.c_str(), nullptr, &replace);
    return failed();
  }
  // The old folder steps aside, the staged one takes its name, and only
  // then does the old one go; a failed swap puts the old one back.
  HFileUtil::DeleteFolder(old.c_str(), nullptr, &replace);
  // There may be no folder yet on a first installation; then there is nothing to move aside, put
  // back or delete.
  const bool hadOld = fs.IsDirectory(folder.c_str());
  if (hadOld && !fs.Rename(folder.c_str(), old.c_str())) {
    HFileUtil::DeleteFolder(staged.c_str(), nullptr, &replace);
    return failed();
  }
  if (!fs.Rename(staged.c_str(), folder.c_str())) {
    if (hadOld) fs.Rename(old.c_str(), folder.c_str());
    HFileUtil::DeleteFolder(staged.c_str(), nullptr, &replace);
    return failed();
  }
  // The new set is in place by now, so the outcome of this delete does not change the result. A
  // folder that stays behind is removed before the next swap.
  if (hadOld) HFileUtil::DeleteFolder(old.c_str(), nullptr, &replace);
  return true;
}

void HMaintResourceManager::ReportResult() const {
  if (m_errors.empty()) {
    ShowMessageBoxUi(Translate("Operation Success, Configure take effect after system reboot."),
                     Translate("Config Success."));
    return;
  }
  // The set yields the codes in rising order, and each picture failure starts on a new line: 5 and
  // 7 give two lines, each after a line break. Codes 1, 2 and 8 get no break.
  std::string text;
  for (int32_t code : m_errors) {
    if ((code >= 3 && code <= 7) || (code >= 9 && code <= 14)) text += "\n";
    text += Translate(MaintErrorText(code));
  }
  ShowErrorBoxUi(text.c_str());
}

void HMaintConfigServer::ApplyProductConfig(const char* path) {
  // The set's pictures sit beside its configuration file.
  std::string folder = path ? path : "";
  // Keeps the last backslash, as Load needs it: "D:\set\product.cfg" gives "D:\set\". The file
  // itself is not opened here; only its folder counts.
  const size_t slash = folder.rfind('\\');
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
  if (!path) {
    ShowErrorBoxUi(Translate(MaintErrorText(1)));
    return;
  }
  HMaintResourceManager set;
  // The order matters: one bad picture stops the set before Install touches the configuration
  // folder, and the codes of the step that failed are still there for the report.
  if (set.Load(folder.c_str()) && set.VerifyBitmaps()) set.Install();
  set.ReportResult();
}

void HMaintConfigServer::OnMail(HMessage& r) {
  // Handled before the parameter check, so it is accepted with any parameter. The result 1 says
  // that the mail was taken, not that the installation succeeded; the user learns that from the
  // box.
  if (r.mailId == MAIL_APPLY_CONFIG) {
    ApplyProductConfig(reinterpret_cast<const char*>(r.data));
    r.result = 1;
    return;
  }
  if (r.param != kQueryParam) {
    HObject::OnMail(r);
    return;
  }
  const HMaintFileParser& config = m_resources.Config();
  // The pointers belong to m_resources or to fixed texts, so the asker must not free them.
  auto answer = [&r](const void* p) { r.result = reinterpret_cast<intptr_t>(p); };
  switch (r.mailId) {
    case MAIL_SECOND_FLAG:
      r.result = config.secondFlag ? 1 : 0;
      return;
    case MAIL_MANUFACTURER:
      // Answers the constant and not the manufacturer field, which LoadDefaults fills with blanks.
      answer(kConfigManufacturer);
      return;
    case MAIL_PROBE_ICON:
      answer(m_resources.ProbeIconPicture(static_cast<int32_t>(r.data)));
      return;
    case MAIL_PRODUCT_NAME:
      // For any other number the result stays as it came in.
      if (r.data == 0) answer(kProductModelName);
      if (r.data == 1) answer(kSecondaryProductName);
      return;
    case MAIL_PRODUCT_LOGO:
      answer(m_resources.ProductLogo());
      return;
    case MAIL_PRODUCT_LOGO_ON:
      r.result = config.productLogo ? 1 : 0;
      return;
    case MAINT_MAIL_SCREEN_SAVER_BITMAP:
      answer(m_resources.LoadScreenSaverLogo());
      return;
    case MAIL_BOOT_LOGO_PATH:
      answer(m_resources.BootLogoPath().empty() ? nullptr : m_resources.BootLogoPath().c_str());
      return;
    case MAINT_MAIL_UNSET_TEXT_1:
    case MAINT_MAIL_UNSET_TEXT_2:
      answer(nullptr);
      return;
    case MAIL_HOSPITAL_LOGO:
      // The large logo goes before the small one; with neither in the set the answer is null.
      if (!m_resources.LargeHospitalPath().empty())
        answer(m_resources.LargeHospitalPath().c_str());
      else
        answer(m_resources.SmallHospitalPath().empty() ? nullptr : m_resources.SmallHospitalPath().c_str());
      return;
    case MAIL_THIRD_FLAG:
      r.result = config.thirdFlag;
      return;
    default:
      HObject::OnMail(r);
  }
}
