# Picture coders: the pixel-data coders of the DICOM transfer syntaxes and the
# JPEG / JPEG 2000 encoders and decoders beneath them.
find_package(JPEG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
hal_library(hal_picture DIRS zivudid/framework/Picture DEPS hal_pal JPEG::JPEG PkgConfig::OPENJP2)

