# The growth-curve chart widget of the report screens: an obstetric item's
# standard curves with the fetuses' values, drawn on the screen.
hal_library(hal_reportgrowth DIRS zivudid/component/report/growth
            DEPS hal_measure hal_widgets hal_simulator hal_commontool hal_kernel)
