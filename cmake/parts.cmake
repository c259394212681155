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

# The parts of the tree. QM_PARTS selects some; the parts they need come with them, and all are
# added in the order below, whatever the order given. Each decides itself what it builds on this
# platform, and each folder of tests comes with the parts it tests (tests/CMakeLists.txt).
# scripts/run-example.sh asks only for the few that running a script needs; the sanitizer build for
# those that its tests need.
set(QM_ALL_PARTS channel host gateway6 help gateway5 modscan windows installer tests bench fuzz)
set(QM_PARTS ${QM_ALL_PARTS} CACHE STRING "the parts of the tree to build (any of: ${QM_ALL_PARTS})")
if(QM_SANITIZE)
  set(QM_PARTS channel host gateway5 modscan tests)
endif()
# What each part builds on: the targets it links or the folders it takes from.
set(QM_PART_NEEDS_host channel)
set(QM_PART_NEEDS_gateway6 channel)
set(QM_PART_NEEDS_gateway5 channel)
set(QM_PART_NEEDS_windows gateway6 gateway5)
set(QM_PART_NEEDS_installer windows modscan host)
set(QM_PART_NEEDS_bench host)
set(selected ${QM_PARTS})
foreach(part ${QM_PARTS})
  if(NOT part IN_LIST QM_ALL_PARTS)
    message(FATAL_ERROR "QM_PARTS: no part \"${part}\" (the parts: ${QM_ALL_PARTS})")
  endif()
endforeach()
# A part needs only parts before it in the order, so one walk from the last part takes in the
# needs of the needs.
set(walk ${QM_ALL_PARTS})
list(REVERSE walk)
foreach(part ${walk})
  if(part IN_LIST selected)
    list(APPEND selected ${QM_PART_NEEDS_${part}})
  endif()
endforeach()
# The paths that a part hands on to the parts after it (its build folders, the help jar, the dist
# and the installers) are cached by that part when it makes them, and forgotten here first, so
# that a part left out this time, or one that builds nothing on this platform or without the
# Windows builds, hands on nothing from an earlier configuration.
foreach(handed QM_WINDOWS_DIR QM_HELP_PAGES QM_HELP_JAR QM_ATOMS_ARCHIVE QM_DIST_DIR QM_INSTALLER QM_INSTALLER_32)
  unset(${handed} CACHE)
endforeach()
# Every part knows the whole selection (QM_PARTS) before the first is added.
set(QM_PARTS "")
foreach(part ${QM_ALL_PARTS})
  if(part IN_LIST selected)
    list(APPEND QM_PARTS ${part})
  endif()
endforeach()
foreach(part ${QM_PARTS})
  add_subdirectory(${part})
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
