# The cursors of the one-dimensional modes over the B image: when they show,
# what the mode keys do with them, the trackball claim that moves them, and
# the cursor values they step.
hal_library(hal_imgmarks DIRS zivudid/component/imaging/marks
            DEPS hal_imgviews hal_dispmode hal_imgmodel hal_para hal_fecalc hal_sysctrl hal_probedata hal_imgcore hal_arch hal_kernel)
