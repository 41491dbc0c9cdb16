#pragma once
// Objects and mails that the imaging tree's top shares among its files.
#include <cstdint>



namespace UltraSysIds {
// The probe-selection dialog the parent chain shows (all slots, or only
// those the filter lets through).
constexpr int32_t kChooseAll = 4058;
constexpr int32_t kChooseFiltered = 4085;
constexpr int32_t kColourOffered = 4078, kColourOfferedToo = 4080;
// Whether the front end carries the CW board (the CW mode key's item).
constexpr int32_t kCwBoardOffered = 4077;
// The component menu asked from below the top: the data a menu package,
// the parameter the asking menu's index (answered).
constexpr int32_t kComponentMenuNotify = 4048;
// The wide view (its menu row's item).
constexpr int32_t kWideViewOffered = 4079;
// TDI (the panel's TDI key's item).
constexpr int32_t kTdiOffered = 4084;
// The save controller greys (1) or frees (0) the cine save items and the
// image save item while a save runs.
constexpr int32_t kCineSaveItems = 4073, kImageSaveItem = 4074;
constexpr intptr_t kConfirmed = 16385;
// The 3D/4D key's item is offered (the imaging root enables it on this).
constexpr int32_t kVolumeKeyOffered = 4104, kVolumeKeyOfferedToo = 4105;
// A screen that shows a cine of its own asks for it to be saved to the USB
// stick (the patient application's answer is the answer); while it lives it
// tells the patient application (1 on, 0 off) and keeps the image list
// window disabled.
constexpr int32_t kSaveCineToUsb = 4112, kOwnCineNotice = 4041, kImageListLock = 4042;
// Mails to the top about the volume: a volume probe is in use; the volume
// function is present (two mails); the 3D/4D option is installed.
constexpr int32_t kVolumeInUseMail = 24937, kVolumoMail = 24938, kVolumeOptionMail = 24939, kVolumoMailToo = 24940;
// Asked of the top by the rest of the tree: a reviewed file was left (the
// patient application is told to close it);
// an image file's format number (400) and sub-number, the software version
// text into the data; the patient application's object and its saved-cine
// mail into the data; whether the user holds the imaging store right; the
// Volumo function and the 3D/4D option.
constexpr int32_t kReviewLeft = 4037;
constexpr int32_t kFileFormat = 4038, kFileFormatSub = 4039, kVersionText = 4040, kFileFormatNumber = 400;
constexpr int32_t kPatientMails = 4064;
constexpr int32_t kStoreRight = 4092, kImagingStoreRight = 20;
constexpr int32_t kVolumoPresent = 4100, kVolumeOptionPresent = 4101;
}  // namespace UltraSysIds
