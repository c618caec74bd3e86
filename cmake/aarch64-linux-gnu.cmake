# Cross-building for 64-bit ARM Linux with Debian's cross compiler (g++-aarch64-linux-gnu).
# Target libraries come from Debian's multi-arch packages (the :arm64 -dev packages) in
# /usr/lib/aarch64-linux-gnu; header-only libraries in /usr/include serve both architectures.
# Programs built here run on this machine under user-mode emulation (qemu-user), which is how CMake
# runs the tests and the build-time tools.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# -L lets dynamically linked programs find the target's loader and C library.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# pkg-config must describe the target's libraries, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
