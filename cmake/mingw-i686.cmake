# Debian's MinGW-w64 for 32-bit Windows. The posix thread model is the one whose libstdc++ has
# std::thread and std::mutex; everything is linked statically, so the executable needs nothing
# beyond the system's own DLLs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(ORVANEKF_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ORVANEKF_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORVANEKF_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ORVANEKF_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ORVANEKF_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Size matters for a tray client handed around as one file: unused code is dropped and the
# release build is stripped.
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os -DNDEBUG -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s -Wl,--gc-sections")
