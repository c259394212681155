# The sanitizer build (QM_SANITIZE, preset "asan", build/asan): AddressSanitizer and
# UndefinedBehaviorSanitizer over what runs without Scilab and Windows (the channel, the host, the
# Scilab 5 gateway over its stand-in runtime, modscan's pass) and their tests. Every finding stops
# the program, so that it fails its test.
option(QM_SANITIZE "ASan and UBSan build of the unit and host tests only" OFF)
if(QM_SANITIZE)
  set(QM_NO_WINDOWS ON)
  # -O1: the sanitizers' usual level, and quicker to build than -O2.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
endif()

# Where the native build puts its 64-bit Windows build (below), known before the parts whose tests
# run that build under Wine are added, and the 32-bit modscan.exe of the installer for 32-bit Windows.
if(NOT WIN32 AND NOT QM_NO_WINDOWS)
  set(QM_WIN64_DIR ${CMAKE_BINARY_DIR}/win64)
  set(QM_WIN32_DIR ${CMAKE_BINARY_DIR}/win32)
endif()

# The parts of the tree, in dependency order. Each decides itself what it builds on this platform.
# scripts/run-example.sh asks only for the few that running a script needs; the sanitizer build for
# those that its tests need.
set(QM_PARTS channel host gateway6 help gateway5 modscan windows installer tests bench fuzz CACHE STRING
    "the parts of the tree to build")
if(QM_SANITIZE)
  set(QM_PARTS channel host gateway5 modscan tests)
endif()
foreach(part ${QM_PARTS})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${part}/CMakeLists.txt)
    add_subdirectory(${part})
  endif()
endforeach()

# The native build also makes the 64-bit Windows build of the same tree (cross-compiled), so that one
# build command gives everything the tests need, and the 32-bit modscan.exe.
if(NOT WIN32 AND NOT QM_NO_WINDOWS)
  include(ExternalProject)
  ExternalProject_Add(win64
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${QM_WIN64_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-x86_64.cmake
               -DCMAKE_BUILD_TYPE=Release
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  ExternalProject_Add(win32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${QM_WIN32_DIR}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/mingw-i686.cmake
               -DCMAKE_BUILD_TYPE=Release
               -DQM_PARTS=modscan
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target modscan
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
endif()
