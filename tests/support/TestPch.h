#pragma once
// Headers nearly every test program includes, parsed once for all of them:
// under the sanitizers GoogleTest's header alone costs seconds a file. The
// standard headers the libraries share come too, since every test includes
// library headers.
#include <gtest/gtest.h>

#include "cmake/LibPch.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
