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

# PkgConfig::IMGUI: Dear ImGui with its Win32 and Direct3D 11 back ends, compiled from Debian's source
# package `imgui` unpacked in `source_dir` (scripts/build-windows.sh fetches it), the way Debian builds
# its own library: the font rasteriser and the rectangle packer come from Debian's stb headers,
# found as stb/... in `stb_include_dir`, not from the copies in the sources.
function(pyrelite_imgui_from_sources source_dir stb_include_dir)
  set(sources imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp
              backends/imgui_impl_win32.cpp backends/imgui_impl_dx11.cpp)
  list(TRANSFORM sources PREPEND ${source_dir}/)
  foreach(file ${sources})
    if(NOT EXISTS ${file})
      message(FATAL_ERROR "${file} is missing: PYRELITE_IMGUI_SOURCE_DIR must name the unpacked source package "
                          "of Debian's imgui (scripts/build-windows.sh fetches it)")
    endif()
  endforeach()
  add_library(pyrelite_imgui STATIC ${sources})
  target_include_directories(pyrelite_imgui SYSTEM PUBLIC ${source_dir} PRIVATE ${stb_include_dir})
  target_compile_definitions(pyrelite_imgui PRIVATE
    "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>"
    "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>"
    # The interface takes no gamepad: the back end need not look for XInput's DLLs.
    IMGUI_IMPL_WIN32_DISABLE_GAMEPAD)
  target_compile_options(pyrelite_imgui PRIVATE -w)  # not our code: its warnings are not ours to fix
  # Windows' own DLLs: Direct3D 11 and its shader compiler (the back end compiles its two shaders at
  # start-up), the desktop window manager, GDI and the input method editor.
  target_link_libraries(pyrelite_imgui PUBLIC d3d11 d3dcompiler_47 dwmapi gdi32 imm32)
  add_library(PkgConfig::IMGUI INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::IMGUI PROPERTIES INTERFACE_LINK_LIBRARIES pyrelite_imgui)
endfunction()
