# The header-only libraries (JSON, CLI11, stb, Boost.Math), Dear ImGui and GoogleTest for the MinGW cross-build. Debian installs
# them for Linux: their headers are the same on every system, but their CMake files would add
# /usr/include, whose C library headers must never reach a Windows compile. So the headers are
# reached through a folder of links that holds nothing else, and GoogleTest and Dear ImGui (whose
# Win32 and Direct3D 11 back ends no binary package holds) are built from Debian's sources.
set(cross_include ${PROJECT_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${cross_include})
foreach(dir nlohmann CLI stb boost)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${cross_include}/${dir} SYMBOLIC)
endforeach()

foreach(target nlohmann_json::nlohmann_json CLI11::CLI11 Boost::headers)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${cross_include})
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/debian-sources.cmake)
pyrelite_stb_from_header(${cross_include}/stb)
if(PYRELITE_BUILD_GUI)
  set(PYRELITE_IMGUI_SOURCE_DIR "" CACHE PATH "Debian's imgui source package, unpacked (scripts/build-windows.sh fetches it)")
  pyrelite_imgui_from_sources("${PYRELITE_IMGUI_SOURCE_DIR}" ${cross_include})
endif()
if(PYRELITE_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  pyrelite_gtest_from_sources()
endif()
