#pragma once
// Start-up of the DICOM library for the application: its platform
// implementation and the settings every association and file carries.

// Installs the platform implementation and takes the installation's
// registered UID root (the configuration's DICOM_UID_ROOT). Without a valid
// one the placeholder root stays in use and the DICOM log and the console
// say so. Answers whether the configured root is in use.
bool StartDicomLibrary(const char* configuredUidRoot);
