# The Windows side of the qmhost tests, built by the 64-bit Scilab 6 row (included from
# windows/CMakeLists.txt after the channel's programs): the stand-in Scilab that qmhost.exe starts,
# beside the stand-ins of Scilab's DLLs that it loads functions.dll over, and the test of the seam's
# UTF-8 and UTF-16 conversion.
if(NOT QM_ROW_GATEWAY EQUAL 6)
  return()
endif()
add_executable(qm_scilab_standin ${CMAKE_SOURCE_DIR}/tests/wine/host/scilab.cpp)
target_include_directories(qm_scilab_standin PRIVATE ${CMAKE_SOURCE_DIR} ${QM_SCILAB6_INCLUDE})
target_link_libraries(qm_scilab_standin PRIVATE qmchannel)
target_link_options(qm_scilab_standin PRIVATE -municode)  # wmain: the command line in UTF-16
set_target_properties(qm_scilab_standin PROPERTIES OUTPUT_NAME scilab RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT})
add_dependencies(qm_row qm_scilab_standin)

add_executable(qm_utf16_test ${CMAKE_SOURCE_DIR}/tests/wine/host/utf16_test.cpp)
target_include_directories(qm_utf16_test PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(qm_utf16_test PRIVATE qmchannel)
set_target_properties(qm_utf16_test PROPERTIES OUTPUT_NAME utf16_test RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT})
add_dependencies(qm_row qm_utf16_test)
