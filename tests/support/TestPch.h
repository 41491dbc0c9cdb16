#pragma once
// Headers nearly every test program includes, parsed once for all of them:
// under the sanitizers GoogleTest's header alone costs seconds a file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
