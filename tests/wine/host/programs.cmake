# The Windows side of the qmhost tests, built by the 64-bit Scilab 6 row (included from
# windows/CMakeLists.txt after the channel's programs): the stand-in Scilab that qmhost.exe starts,
# beside the stand-ins of Scilab's DLLs that it loads functions.dll over, and the tests of the seam's
# UTF-8 and UTF-16 conversion and of its errors.
if(NOT QM_ROW_GATEWAY EQUAL 6)
  return()
endif()
add_executable(qm_scilab_standin ${CMAKE_SOURCE_DIR}/tests/wine/host/scilab.cpp)
target_include_directories(qm_scilab_standin PRIVATE ${CMAKE_SOURCE_DIR} ${QM_SCILAB6_INCLUDE})
target_link_libraries(qm_scilab_standin PRIVATE qmchannel)
target_link_options(qm_scilab_standin PRIVATE -municode)  # wmain: the command line in UTF-16
set_target_properties(qm_scilab_standin PROPERTIES OUTPUT_NAME scilab RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT})
add_dependencies(qm_row qm_scilab_standin)

foreach(test utf16 os_error)
  add_executable(qm_${test}_test ${CMAKE_SOURCE_DIR}/tests/wine/host/${test}_test.cpp)
  target_include_directories(qm_${test}_test PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(qm_${test}_test PRIVATE qmchannel)
  set_target_properties(qm_${test}_test PROPERTIES OUTPUT_NAME ${test}_test RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT})
  add_dependencies(qm_row qm_${test}_test)
endforeach()
