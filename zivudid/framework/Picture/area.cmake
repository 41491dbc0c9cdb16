# Picture coders: the pixel-data coders of the DICOM transfer syntaxes and the
# JPEG / JPEG 2000 encoders and decoders beneath them.
find_package(JPEG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
hal_library(hal_picture DIRS zivudid/framework/Picture DEPS hal_pal JPEG::JPEG PkgConfig::OPENJP2)

# The picture files of the common tools code through the JPEG coder above and
# read and write PNG and TIFF through their libraries.
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
target_link_libraries(hal_commontool PUBLIC hal_picture PNG::PNG TIFF::TIFF)
