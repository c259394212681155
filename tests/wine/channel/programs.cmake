# The Windows side of the channel tests, built by the 64-bit row builds (included from
# windows/CMakeLists.txt, with the row's settings in scope): the probe, the prompt clicker, and
# stand-ins of the Scilab DLLs that the row's functions.dll imports, made from the same .def files
# as its import libraries, so that a name we declared wrongly fails to load here as it would in Scilab.
set(QM_CHANNEL_DIR ${CMAKE_SOURCE_DIR}/tests/wine/channel)
set(QM_CHANNEL_OUT ${CMAKE_BINARY_DIR}/wine-channel)

add_executable(qm_probe ${QM_CHANNEL_DIR}/probe.cpp ${QM_CHANNEL_DIR}/probe${QM_ROW_GATEWAY}.cpp
               ${CMAKE_SOURCE_DIR}/host/host_channel.cpp)
target_link_libraries(qm_probe PRIVATE qmchannel)
# The cancel message as the row spells it.
target_compile_definitions(qm_probe PRIVATE
                           QM_PROBE_CANCEL_MESSAGE="Function call ${QM_ROW_SPELLING} on time-out")
add_executable(qm_press ${QM_CHANNEL_DIR}/press.cpp)
set_target_properties(qm_probe qm_press PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT})
set_target_properties(qm_probe PROPERTIES OUTPUT_NAME probe)
set_target_properties(qm_press PROPERTIES OUTPUT_NAME press)
add_dependencies(qm_row qm_probe qm_press)

# A stand-in DLL named and exporting as the .def says.
function(qm_standin name def)
  add_library(standin_${name} SHARED ${ARGN} ${def})
  set_target_properties(standin_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT}/standins)
  target_include_directories(standin_${name} PRIVATE ${CMAKE_SOURCE_DIR} ${QM_SCILAB6_INCLUDE})
  add_dependencies(qm_row standin_${name})
endfunction()

# A stand-in that only forwards each export of `def` to the same name in core.dll.
function(qm_forwarder def)
  get_filename_component(name ${def} NAME_WE)
  file(STRINGS ${def} lines)
  set(text "")
  foreach(line ${lines})
    if(line MATCHES "^ +([A-Za-z_0-9]+)(.*)$")
      string(APPEND text "    ${CMAKE_MATCH_1} = core.${CMAKE_MATCH_1}${CMAKE_MATCH_2}\n")
    elseif(NOT line MATCHES "^ *;")
      string(APPEND text "${line}\n")
    endif()
  endforeach()
  set(forward ${CMAKE_CURRENT_BINARY_DIR}/forward/${name}.def)
  file(WRITE ${forward} "${text}")
  add_library(standin_${name} SHARED ${forward})
  set_target_properties(standin_${name} PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} RUNTIME_OUTPUT_DIRECTORY ${QM_CHANNEL_OUT}/standins LINKER_LANGUAGE C)
  target_link_options(standin_${name} PRIVATE -nostdlib -Wl,-e,0)
  add_dependencies(qm_row standin_${name})
endfunction()

if(QM_ROW_GATEWAY EQUAL 6)
  target_include_directories(qm_probe PRIVATE ${QM_SCILAB6_INCLUDE})
  set(standins ${QM_CHANNEL_DIR}/standin6)
  qm_standin(api_scilab ${QM_ROW_IMPORTS}/api_scilab.def ${standins}/api_scilab.cpp)
  qm_standin(ast ${QM_ROW_IMPORTS}/ast.def ${standins}/ast.cpp)
  qm_standin(output_stream ${QM_ROW_IMPORTS}/output_stream.def ${standins}/output_stream.cpp)
else()
  # core.dll runs the stand-in Scilab 5 runtime of the gateway's unit tests and exports, besides
  # its own names, every routine of the other DLLs, which forward to it.
  file(GLOB defs ${QM_ROW_IMPORTS}/*.def)
  set(exports "LIBRARY core.dll\nEXPORTS\n")
  foreach(def ${defs})
    file(STRINGS ${def} lines REGEX "^ +[A-Za-z_0-9]+")
    foreach(line ${lines})
      string(REGEX REPLACE " *@[0-9]+ *NONAME" "" line "${line}")
      string(APPEND exports "${line}\n")
    endforeach()
    get_filename_component(name ${def} NAME_WE)
    if(NOT name STREQUAL "core")
      qm_forwarder(${def})
    endif()
  endforeach()
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/forward/core.def "${exports}")
  qm_standin(core ${CMAKE_CURRENT_BINARY_DIR}/forward/core.def
             ${CMAKE_SOURCE_DIR}/tests/gateway5/standin.cpp ${CMAKE_SOURCE_DIR}/tests/gateway5/stack_storage.cpp
             ${QM_CHANNEL_DIR}/standin5/core_hooks.cpp)
  target_compile_options(standin_core PRIVATE -fno-strict-aliasing)
  # The runtime defines Scilab's common blocks itself instead of importing them.
  target_compile_definitions(standin_core PRIVATE QM_SCILAB5_DATA=)
endif()
