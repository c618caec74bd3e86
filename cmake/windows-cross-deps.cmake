# The header-only libraries and GoogleTest for the MinGW cross-build. Debian installs them for Linux:
# their headers are the same on every system, but their CMake files would add /usr/include, whose C
# library headers must never reach a Windows compile. So the headers are reached through a folder of
# links that holds nothing else, and GoogleTest is built from Debian's sources.
set(cross_include ${PROJECT_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${cross_include})
foreach(dir nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${cross_include}/${dir} SYMBOLIC)
endforeach()

foreach(target nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${cross_include})
endforeach()
# Debian's Linux build of stb is a shared library; here its PNG writer is compiled from the header.
file(WRITE ${PROJECT_BINARY_DIR}/stb_image_write.cpp
  "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(pyrelite_stb_image_write STATIC ${PROJECT_BINARY_DIR}/stb_image_write.cpp)
target_include_directories(pyrelite_stb_image_write SYSTEM PUBLIC ${cross_include}/stb)
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES pyrelite_stb_image_write)

if(PYRELITE_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  # It defines GTest::gtest and GTest::gtest_main itself.
endif()
