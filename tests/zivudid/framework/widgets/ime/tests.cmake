hal_test(test_ime DIR zivudid/framework/widgets/ime LIBS hal_ime hal_widgets hal_database hal_commontool hal_arch)
