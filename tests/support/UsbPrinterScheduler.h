#pragma once
// A scheduler (a private one's socket) whose device list holds a printer on
// a USB port that reports its IEEE 1284 id, the job capture device (no id)
// and a network printer, as the scheduler's device helper would list them:
// that helper is not part of the scheduler's package here, so the list is
// given; everything else is the scheduler's own answer.
#include <string>
#include <vector>

#include "zivudid/peripheral/Print/localprint/HLocalPrintDC.h"

class UsbPrinterScheduler : public HCupsSpooler {
 public:
  static constexpr const char* kUri = "usb://Fake/LaserJet%20500?serial=42";
  static constexpr const char* kDeviceId = "MFG:Fake;MDL:LaserJet 500;CMD:PCL;";
  using HCupsSpooler::HCupsSpooler;
  bool ListDevices(std::vector<HSpoolDevice>& devices) override {
    devices = {{"capture", "direct", "", "Job capture"},
               {kUri, "direct", kDeviceId, "Fake LaserJet 500"},
               {"socket://192.0.2.9", "network", "MFG:Fake;MDL:LaserJet 500;", "Fake LaserJet 500"}};
    return true;
  }
  // A driver description for a 1284 id, with the nick name the scheduler
  // shows as the queue's make and model.
  static std::string Ppd(const std::string& id, const std::string& nickName) {
    return "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n*PCFileName: \"FAKE.PPD\"\n*Manufacturer: \"Fake\"\n*Product: \"(Any)\"\n"
           "*ModelName: \"" + nickName + "\"\n*ShortNickName: \"" + nickName + "\"\n*NickName: \"" + nickName +
           "\"\n*1284DeviceID: \"" + id + "\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
           "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n*OpenUI *PageSize: PickOne\n"
           "*DefaultPageSize: A4\n*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
           "*PaperDimension A4: \"595 842\"\n";
  }
};
