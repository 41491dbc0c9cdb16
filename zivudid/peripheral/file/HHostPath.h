#pragma once
// Where the system's drive-letter paths ("C:\Corbanite\app\exe\envconfig.ini")
// live on the host: drive X is the folder X under one root. Everything that
// touches host files goes through here, so the mapping exists once.
#include <string>

namespace HHostPath {

// The root folder of the drive tree. Taken from HALCYRA_ROOT when set, else
// the folder "root" beside the executable.
const std::string& Root();
// Replaces the root (tests point it at a temporary folder).
void SetRoot(const std::string& hostFolder);

// Maps a system path with a drive letter to a host path. Backslashes become
// slashes; a component that does not exist with its exact name is matched
// case-insensitively, as the system's file names are. Returns false for a
// path without a drive letter, with a ".." component, or through a symbolic
// link below the drive's folder (the drive folders themselves may be links).
bool ToHost(const std::string& systemPath, std::string& hostPath);

// The host folder of one drive letter (no check that it exists): the folder
// the letter was mounted on, else the letter's folder under the root.
std::string DriveFolder(char driveLetter);
// Mounts a host folder as a drive letter (a USB folder outside the root);
// an empty folder gives the letter back to the root's folder.
void SetDriveFolder(char driveLetter, const std::string& hostFolder);

// True for a text that starts with a drive letter and a colon.
bool HasDriveLetter(const std::string& path);

// Names cross the host edge as UTF-8 and live in the program in the code page
// of the installation's language; characters the code page lacks become '?'.
// Until start-up installs the code page's conversions, bytes are taken as
// ISO-8859-1 (as they are where a host name is no valid UTF-8).
std::string ToHostName(const std::string& localName);
std::string ToLocalName(const std::string& hostName);
using NameConversion = std::string (*)(const std::string&);
// toUtf8 takes a local name; fromUtf8 is only handed valid UTF-8. Null for
// both goes back to ISO-8859-1.
void SetNameConversions(NameConversion toUtf8, NameConversion fromUtf8);
// Whether a single byte from 0x80 to 0x9F is a character of that code page
// (never without the conversions: ISO-8859-1 has controls there).
bool IsCharacterByte(unsigned char c);

}  // namespace HHostPath
