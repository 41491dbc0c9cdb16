hal_test(test_ime DIR zivudid/framework/widgets/ime LIBS hal_ime hal_maintenance hal_widgets hal_database hal_commontool hal_arch)
# File-local fixtures of the same name as a folder-mate's: compiled on their own.
hal_compile_alone(test_ime UserCnDictTest.cpp UserEnDictTest.cpp)
# The dictionary test reads what the build generated.
if(TARGET test_ime AND TARGET halcyra_ime_dicts)
  add_dependencies(test_ime halcyra_ime_dicts)
endif()
