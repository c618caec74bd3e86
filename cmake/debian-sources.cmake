# Debian installs some libraries built for this machine only. A cross build makes them for its target
# from what Debian ships in source form: stb's PNG writer from its header, GoogleTest from its sources
# (package googletest). Each defines the targets that the native build gets from Debian's packages.

# PkgConfig::STB: the PNG writer compiled from stb_image_write.h, found in `include_dir`.
function(pyrelite_stb_from_header include_dir)
  file(WRITE ${PROJECT_BINARY_DIR}/stb_image_write.cpp
    "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
  add_library(pyrelite_stb_image_write STATIC ${PROJECT_BINARY_DIR}/stb_image_write.cpp)
  target_include_directories(pyrelite_stb_image_write SYSTEM PUBLIC ${include_dir})
  add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES pyrelite_stb_image_write)
endfunction()

# GTest::gtest and GTest::gtest_main, which GoogleTest's own build defines.
function(pyrelite_gtest_from_sources)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endfunction()
