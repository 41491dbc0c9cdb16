# The time-line image algorithms: the spectral Zivudid chain (line records,
# spectrum, sound channels, display columns), the PW stages and their gap
# filler, and the M line processing. The transform is FFTW's. Also the B
# enhancement (the enhancer, its engine, the library binding and processor)
# and the colour phase smoothing, and the border search built into the
# program (the measurement side's own searches).
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3)
hal_library(hal_timeline_algm DIRS zivudid/application/UltraSys/Image/Algm EXCLUDE HEnhanceLibrary.cpp
            DEPS hal_sysctrl hal_imgcore hal_measpresets hal_pal PkgConfig::FFTW3)
# The enhancement library the program loads by name from its own folder
# (the environment configuration's "Enhance"): the B-frame enhancer behind
# the library's three entry points, with a log and assertions of its own. A
# copy lies beside the test programs, which are installations too.
add_library(halenhance MODULE zivudid/application/UltraSys/Image/Algm/HEnhanceLibrary.cpp
            zivudid/application/UltraSys/Image/Algm/HBImgEnhAlgm.cpp pal/HLog.cpp pal/HAssert.cpp)
target_include_directories(halenhance PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(halenhance PRIVATE ${HAL_WARNINGS} -fvisibility=hidden)
set_target_properties(halenhance PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_custom_command(TARGET halenhance POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/tests
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:halenhance> ${CMAKE_BINARY_DIR}/tests/)
add_dependencies(hal_timeline_algm halenhance)
target_link_libraries(hal_timeline_algm PUBLIC ${CMAKE_DL_LIBS})
