# The file-layer tests run the packing tool and look at what it wrote.
if(TARGET test_file AND TARGET balepress)
  add_dependencies(test_file balepress)
  target_compile_definitions(test_file PRIVATE BALEPRESS_PATH="$<TARGET_FILE:balepress>")
endif()
