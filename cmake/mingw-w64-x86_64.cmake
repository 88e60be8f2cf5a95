# Cross-build for 64-bit Windows with Debian's mingw-w64, the -posix flavour
# (its libstdc++ has std::thread, std::mutex and the rest of <thread>).
# Executables link the GCC runtime in; the DLLs of Qt use its shared form
# (libgcc_s_seh-1, libstdc++-6, libwinpthread-1), which is packed beside them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VEL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VEL_MINGW_TRIPLE}-windres)

# Programs (moc, rcc, uic) come from the build machine; everything linked comes
# from the Windows side: the mingw-w64 sysroot and, when given, the Windows Qt.
set(VEL_QT_MINGW_PREFIX "" CACHE PATH "Qt built for mingw-w64 (its install prefix)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEL_QT_MINGW_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${VEL_MINGW_TRIPLE})
if(VEL_QT_MINGW_PREFIX)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VEL_QT_MINGW_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
