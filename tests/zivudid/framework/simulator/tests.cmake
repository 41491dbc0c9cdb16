hal_test(test_simulator DIR zivudid/framework/simulator LIBS hal_simulator hal_commonpictures hal_arch)
add_test(NAME SkinPictures.MatchTheirGenerator COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/skin_pictures/make_skin_pictures.py --check)
