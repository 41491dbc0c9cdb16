# The calipers: the drawer and ruler frameworks, the drawers and rulers, and
# the factory that makes a ruler from a method code, and the dialogs of the
# values typed in.
hal_library(hal_calipers DIRS zivudid/component/measure/calipers
            DEPS hal_measmodel hal_measpresets hal_widgets hal_arch hal_simulator hal_commontool hal_kernel hal_file)
