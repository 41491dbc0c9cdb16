#pragma once
// The product's branding as the rest of the program asks for it (object
// 270): the model name, the maker, whether the product logo shows, the
// product logo, the probe-state icons, the boot logo's path, the hospital
// logos and the screen-saver picture. The pictures come from the
// configuration folder and are taken only in their fixed sizes and depths.
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "src/kernel/HObject.h"
#include "zivudid/component/Maintenance/HMaintMails.h"
#include "zivudid/application/preset/HPresetIds.h"
#include "zivudid/framework/simulator/HDIB.h"

// The product configuration: the fixed set of this system's product.
struct HMaintFileParser {
  bool loaded = false;
  bool modelMatches = true;
  bool productLogo = false;
  bool secondFlag = false;
  // Whether the model offers the grey-level profile (B Profile).
  int32_t thirdFlag = 1;
  std::string model = "Blank";
  std::string manufacturer;
  std::string productLogoFile;
  std::string bootLogoFile;
  std::string sysBootFile;
  std::string probeFile;
  std::string noProbeFile;
  std::string contrastFile;
  std::string tissueFile;
  std::string smallHospitalFile;
  std::string largeHospitalFile;

  HMaintFileParser();
  bool LoadDefaults(const char* scriptPath);
};

// A picture of one geometry key: its required width, height and bit count.
struct HLogoGeometry {
  int32_t key, width, height, bits;
};
const HLogoGeometry* FindLogoGeometry(int32_t key);
// A plain uncompressed BMP of the key's geometry (either row order).
bool CheckBitmapFile(const char* path, int32_t key);
// The text of a resource manager's error code; empty for an unknown one.
const char* MaintErrorText(int32_t code);

// A decoded picture kept as width, height, bit count and its pixels, with a
// picture over those pixels.
struct HLogoPack {
  std::vector<uint8_t> block;
  std::unique_ptr<HDIB> dib;
};

// Packs a decoded picture: its width, height and bit count (32-bit
// little-endian words), then its pixels; the pack's old block goes.
void PackDib(const HDIB& picture, std::vector<uint8_t>& pack);
// A picture over a pack's pixels, which stay the pack's; null when the pack
// is shorter than its header says or its geometry is not a picture's.
std::unique_ptr<HDIB> MakeDibFromPack(std::vector<uint8_t>& pack);

class HMaintResourceManager {
 public:
  enum ProbeIcon : int32_t { ICON_ACTIVE = 0, ICON_TISSUE = 1, ICON_CONTRAST = 2, ICON_INACTIVE = 3 };
  virtual ~HMaintResourceManager() = default;
  bool Load(const char* folder);
  bool LoadLogos();
  bool LoadProbeIcons();
  bool LoadBitmap(const std::string& path, HLogoPack& out, int32_t key);
  const HDIB* LoadScreenSaverLogo();

  const HMaintFileParser& Config() const { return m_config; }
  const HDIB* ProductLogo() const { return m_productLogo.dib.get(); }
  const HDIB* ProbeIconPicture(int32_t index) const;
  const std::string& BootLogoPath() const { return m_bootLogoPath; }
  const std::string& SmallHospitalPath() const { return m_smallHospitalPath; }
  const std::string& LargeHospitalPath() const { return m_largeHospitalPath; }
  const std::set<int32_t>& Errors() const { return m_errors; }
  // Every picture of the set in its geometry; the failures' codes are
  // recorded, all checks running.
  bool VerifyBitmaps();
  // The set's pictures replace the configuration folder whole: they are
  // copied into a staging folder beside it, which then takes its place by
  // rename; on any failure the old folder stays. Error 8 when it failed.
  bool Install();
  // "Operation Success..." or every recorded error's text in one box.
  void ReportResult() const;

 private:
  std::string m_sourceFolder;
  std::string m_bootLogoPath;
  std::string m_smallHospitalPath;
  std::string m_largeHospitalPath;
  HMaintFileParser m_config;
  std::set<int32_t> m_errors;
  HLogoPack m_productLogo;
  HLogoPack m_screenSaver;
  std::array<HLogoPack, 4> m_probeIcons;
};

class HMaintConfigServer : public HObject {
 public:
  static constexpr int32_t kId = MAINTENANCE_SERVER_ID;
  // The query mails answer only with this parameter.
  static constexpr uint16_t kQueryParam = 9;
  enum Mail : int32_t {
    MAIL_SECOND_FLAG = 569,
    MAIL_MANUFACTURER = MAINT_MAIL_MANUFACTURER,
    MAIL_PROBE_ICON = 571,
    MAIL_PRODUCT_NAME = MAINT_MAIL_PRODUCT_NAME,
    MAIL_PRODUCT_LOGO = MAINT_MAIL_PRODUCT_LOGO,
    MAIL_PRODUCT_LOGO_ON = MAINT_MAIL_PRODUCT_LOGO_ON,
    MAIL_BOOT_LOGO_PATH = 623,
    MAIL_HOSPITAL_LOGO = MAINT_MAIL_HOSPITAL_LOGO,
    MAIL_APPLY_CONFIG = 580,
    MAIL_THIRD_FLAG = MAINT_MAIL_MODEL_FLAG,
  };
  explicit HMaintConfigServer(HObject* parent);
  void OnMail(HMessage& record) override;
  HMaintResourceManager& Resources() { return m_resources; }
  // "Config": a product configuration file's set is checked and installed
  // by a manager of its own (the pictures in use stay until the restart),
  // and the result is reported.
  static void ApplyProductConfig(const char* path);

 private:
  HMaintResourceManager m_resources;
};

// The model name the product answers; the maker's text of the configuration.
constexpr const char* kProductModelName = "M5";
constexpr const char* kConfigManufacturer = "Halcyra Veterinary Imaging";
