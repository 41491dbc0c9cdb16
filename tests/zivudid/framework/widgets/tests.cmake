hal_test(test_widgets DIR zivudid/framework/widgets LIBS hal_widgets hal_commonui hal_commontool hal_arch hal_graphics)
