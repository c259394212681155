# The Windows side of modscan's Wine tests, built beside modscan.exe by the 64-bit cross build
# (included from modscan/CMakeLists.txt): a program holding a module of ours, and a probe that
# starts modscan with an exact command line and reads its message box and its resources.
set(helpers ${CMAKE_SOURCE_DIR}/tests/wine/modscan/helpers)
add_library(victim SHARED ${helpers}/victim.cpp)
set_target_properties(victim PROPERTIES PREFIX "")
add_executable(holder ${helpers}/holder.cpp)
add_executable(probe ${helpers}/probe.cpp)
target_compile_options(probe PRIVATE -municode)
target_link_options(probe PRIVATE -municode)
target_link_libraries(probe PRIVATE version)
