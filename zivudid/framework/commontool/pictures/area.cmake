# Picture files and the pictures made from them: photo files of every format,
# icon files, thumbnails of the image list, resizing.
find_package(PNG REQUIRED)
find_package(TIFF REQUIRED)
hal_library(hal_commonpictures DIRS zivudid/framework/commontool/pictures
            DEPS hal_simulator hal_picture hal_commontool hal_kernel hal_file hal_pal PNG::PNG TIFF::TIFF)
