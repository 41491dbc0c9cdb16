hal_test(test_look DIR zivudid/application/look LIBS hal_look)
# A fixture of the same name as a folder-mate's: compiled on its own.
hal_compile_alone(test_look SkinStyleTest.cpp)
