# Common tools that run work for the application thread: the task worker and
# its tasks, file copying, the user convention store and the inquiry and
# progress call-backs of the file operations.
hal_library(hal_commontasks DIRS zivudid/framework/commontool/tasks
            DEPS hal_arch hal_commonpictures hal_database hal_commontool hal_kernel hal_file hal_pal)
