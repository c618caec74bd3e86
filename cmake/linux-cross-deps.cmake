# The libraries of a cross build for another Linux (ARM64). Where Debian's multi-arch packages for the
# target are installed (libstb-dev:arm64, libgtest-dev:arm64, ...) they are used, as a build on such a
# machine would use them; where they are not, stb's PNG writer and GoogleTest are built from Debian's
# header and sources, which need nothing installed for the target. A static build always compiles the
# writer itself: Debian's stb is found as a shared library. Header-only libraries serve every
# architecture.
find_package(nlohmann_json 3.11 REQUIRED)
find_package(CLI11 REQUIRED)
find_package(Boost 1.74 REQUIRED)
find_package(PkgConfig REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/debian-sources.cmake)

if(NOT PYRELITE_STATIC)
  pkg_check_modules(STB QUIET IMPORTED_TARGET GLOBAL stb)
endif()
if(NOT TARGET PkgConfig::STB)
  find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
  pyrelite_stb_from_header(${STB_INCLUDE_DIR})
endif()

if(PYRELITE_BUILD_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    pyrelite_gtest_from_sources()
  endif()
endif()
