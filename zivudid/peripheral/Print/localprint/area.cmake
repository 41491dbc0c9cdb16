# Local printing: the printing interfaces and their creator table, and the
# page device behind them, which renders pages with the program's fonts into
# PNG pages and a PDF (written by cairo, fonts embedded) and hands the PDF to
# CUPS through its client library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft cairo-pdf)
find_package(Freetype REQUIRED)
find_package(Cups REQUIRED)
hal_library(hal_localprint DIRS zivudid/peripheral/Print/localprint
            DEPS hal_graphics hal_commonpictures hal_commontool hal_file hal_kernel PkgConfig::CAIRO Freetype::Freetype Cups::Cups)
