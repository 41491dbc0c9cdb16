# Common tools that show things: the file panels and trees, thumbnails, the
# shell dialog, full-screen pictures and the information-handler box.
hal_library(hal_commonui DIRS zivudid/framework/commontool/ui
            DEPS hal_widgets hal_commontasks hal_commonpictures hal_arch hal_simulator hal_commontool hal_kernel hal_file)
