cmake_minimum_required(VERSION 3.25)
# Configures the tree once per selection of parts below (cmake -P, with SOURCE, WORK and GENERATOR)
# and compares the folders that the configuration added (the subdirs() of its CTestTestfile.cmake
# files) with those expected: every one in `with`, none in `without`.

# selection | folders added | folders left out
set(selections
  "channel,host,gateway6,gateway5,tests | channel host gateway6 gateway5 tests tests/unit tests/host tests/gateway5 tests/scilab5 tests/scilab51 tests/parts | modscan help bench fuzz tests/modscan tests/help tests/rows"
  "tests,host | channel host tests tests/unit tests/host tests/parts | gateway6 gateway5 tests/gateway5 tests/scilab tests/atoms"
  "modscan,tests | modscan tests tests/modscan tests/parts | channel host tests/unit tests/host"
  "channel,host,gateway6 | channel host gateway6 | tests gateway5 help"
  "installer | channel host gateway6 gateway5 modscan windows installer | help tests bench"
  "bench,gateway6 | channel host gateway6 bench | gateway5 tests")

# The folders added under `dir` of the configuration in `bin`, as paths relative to bin.
function(added bin dir out)
  set(found "")
  file(STRINGS ${bin}/${dir}/CTestTestfile.cmake lines REGEX "^subdirs\\(")
  foreach(line ${lines})
    string(REGEX REPLACE "^subdirs\\(\"?([^\")]*)\"?\\)$" "\\1" sub "${line}")
    if(dir STREQUAL ".")
      set(path ${sub})
    else()
      set(path ${dir}/${sub})
    endif()
    list(APPEND found ${path})
    added(${bin} ${path} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

set(failures 0)
set(index 0)
foreach(row ${selections})
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 parts)
  list(GET fields 1 with)
  list(GET fields 2 without)
  string(STRIP "${parts}" parts)
  string(REPLACE "," ";" parts "${parts}")
  separate_arguments(with UNIX_COMMAND "${with}")
  separate_arguments(without UNIX_COMMAND "${without}")
  math(EXPR index "${index} + 1")
  set(bin ${WORK}/${index})
  file(REMOVE_RECURSE ${bin})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${bin} -G ${GENERATOR} -DQM_NO_WINDOWS=ON "-DQM_PARTS=${parts}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "QM_PARTS=${parts}: configuration failed (${status}):\n${output}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  added(${bin} . found)
  foreach(folder ${with})
    if(NOT folder IN_LIST found)
      message(SEND_ERROR "QM_PARTS=${parts}: ${folder} was not added (added: ${found})")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  foreach(folder ${without})
    if(folder IN_LIST found)
      message(SEND_ERROR "QM_PARTS=${parts}: ${folder} was added (added: ${found})")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
  message(STATUS "QM_PARTS=${parts}: ${found}")
  file(REMOVE_RECURSE ${bin})
endforeach()

# A part that does not exist is refused with its name, not left out silently.
set(bin ${WORK}/unknown)
file(REMOVE_RECURSE ${bin})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${bin} -G ${GENERATOR} -DQM_NO_WINDOWS=ON "-DQM_PARTS=channel;gatway6"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
if(status EQUAL 0 OR NOT output MATCHES "QM_PARTS: no part \"gatway6\"")
  message(SEND_ERROR "QM_PARTS=channel;gatway6: expected a refusal naming gatway6, got status ${status}:\n${output}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE ${bin})

if(failures)
  message(FATAL_ERROR "${failures} failure(s)")
endif()
