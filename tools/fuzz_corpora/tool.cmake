# The seed writer of the fuzz corpora: the program's own writers make the
# seeds of the targets that read what they write (make_fuzz_corpora.py runs
# it together with the peers). Built with the tests.
if(HALCYRA_TESTS OR HALCYRA_FUZZ)
  get_property(hal_seed_libs GLOBAL PROPERTY HAL_LIBRARIES)
  add_executable(fuzz_seed_writer ${CMAKE_SOURCE_DIR}/tools/fuzz_corpora/fuzz_seed_writer.cpp)
  target_include_directories(fuzz_seed_writer PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(fuzz_seed_writer PRIVATE ${HAL_WARNINGS})
  target_link_libraries(fuzz_seed_writer PRIVATE ${hal_seed_libs})
endif()
