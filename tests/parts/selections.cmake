cmake_minimum_required(VERSION 3.25)
# Configures the tree once per selection of parts below (cmake -P, with SOURCE, WORK and GENERATOR)
# and compares the folders that the configuration added (the subdirs() of its CTestTestfile.cmake
# files) with those expected: every one in `with`, none in `without`; then one folder again and again.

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

# One build folder configured again with less: what the parts left out made before is not handed
# on. The Windows rows' tests go with the Windows builds, and a part's tests with the part.
function(tests_in bin dir out)
  set(count 0)
  if(EXISTS ${bin}/${dir}/CTestTestfile.cmake)
    file(STRINGS ${bin}/${dir}/CTestTestfile.cmake tests REGEX "^add_test\\(")
    list(LENGTH tests count)
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()
set(bin ${WORK}/again)
file(REMOVE_RECURSE ${bin})
# no Windows builds | parts | tests in tests/wine/builds | tests/unit added
foreach(step "OFF | channel,host,windows,tests | some | yes" "ON | channel,host,windows,tests | none | yes"
             "OFF | channel,gateway6 | none | no")
  string(REPLACE "|" ";" fields "${step}")
  list(TRANSFORM fields STRIP)
  list(GET fields 0 no_windows)
  list(GET fields 1 parts)
  list(GET fields 2 rows_tests)
  list(GET fields 3 unit_added)
  string(REPLACE "," ";" parts "${parts}")
  set(this "again with QM_NO_WINDOWS=${no_windows} QM_PARTS=${parts}")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${bin} -G ${GENERATOR} -DQM_NO_WINDOWS=${no_windows}
                          "-DQM_PARTS=${parts}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)
  if(NOT status EQUAL 0)
    message(SEND_ERROR "${this}: configuration failed:\n${output}")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  tests_in(${bin} tests/wine/builds count)
  added(${bin} . found)
  set(found_rows_tests some)
  if(count EQUAL 0 OR NOT "tests/wine/builds" IN_LIST found)
    set(found_rows_tests none)
  endif()
  set(found_unit no)
  if("tests/unit" IN_LIST found)
    set(found_unit yes)
  endif()
  if(NOT found_rows_tests STREQUAL rows_tests OR NOT found_unit STREQUAL unit_added)
    message(SEND_ERROR "${this}: ${found_rows_tests} tests of the Windows rows (expected ${rows_tests}), "
                       "tests/unit added: ${found_unit} (expected ${unit_added})")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
file(REMOVE_RECURSE ${bin})

if(failures)
  message(FATAL_ERROR "${failures} failure(s)")
endif()
