if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# The release table: one row per Windows build of `functions`. Everything else that names a row reads
# it from here: the row builds (windows/), the Linux variants of the Scilab 5 gateway (gateway5/),
# each Scilab 5 row's loader, the dist folders and their READMEs (scripts/dist.sh), the ATOMS
# toolboxes of the Scilab 6 rows and the Scilab releases they ask for (gateway6/atoms/pack.cmake),
# the installer's rows (installer/rows_nsh.cmake), the objdump checks; CMakePresets.json and
# README.md are checked against it by the rows tests.
#
# Columns: row | word size | gateway | entries | cancel spelling | loader | imports (folder of one
# .def per DLL of that Scilab release) | Scilab releases served (A-B: every release from A to B, two a
# year). Scilab ships 32-bit Windows builds up to 6.1 only, and 64-bit ones from 5.3 on
# (cmake/windows/README.md).
set(QM_RELEASE_TABLE
  "scilab6-x64  | 64 | 6 | 19 | canceled  | loader.sce  | scilab6.0 | 6.0 6.1 2023.0-2026.1"
  "scilab6-x86  | 32 | 6 | 19 | canceled  | loader.sce  | scilab6.0 | 6.0 6.1"
  "scilab54-x64 | 64 | 5 | 20 | canceled  | loader5.sce | scilab5.4 | 5.4 5.5"
  "scilab54-x86 | 32 | 5 | 20 | canceled  | loader5.sce | scilab5.4 | 5.4 5.5"
  "scilab53-x64 | 64 | 5 | 20 | cancelled | loader5.sce | scilab5.3 | 5.3"
  "scilab53-x86 | 32 | 5 | 20 | cancelled | loader5.sce | scilab5.3 | 5.3"
  "scilab52-x86 | 32 | 5 | 19 | cancelled | loader5.sce | scilab5.2 | 5.2"
  "scilab51-x86 | 32 | 5 | 19 | cancelled | loader5.sce | scilab5.1 | 5.1")

include(${CMAKE_CURRENT_LIST_DIR}/../functions.cmake)

set(QM_WINDOWS_ROWS "")
foreach(line ${QM_RELEASE_TABLE})
  string(REGEX MATCH "^[^ |]+" name "${line}")
  list(APPEND QM_WINDOWS_ROWS ${name})
endforeach()

# "6.0 6.1 2023.0-2026.1" -> every release it names, in order; a range runs through X.0 and X.1 of
# each year.
function(qm_expand_releases out releases)
  set(all "")
  string(REPLACE " " ";" items "${releases}")
  foreach(item ${items})
    if(item MATCHES "^([0-9]+)\\.([01])-([0-9]+)\\.([01])$")
      foreach(year RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_3})
        foreach(minor 0 1)
          if(NOT ("${year}.${minor}" VERSION_LESS "${CMAKE_MATCH_1}.${CMAKE_MATCH_2}"
                  OR "${year}.${minor}" VERSION_GREATER "${CMAKE_MATCH_3}.${CMAKE_MATCH_4}"))
            list(APPEND all "${year}.${minor}")
          endif()
        endforeach()
      endforeach()
    else()
      list(APPEND all ${item})
    endif()
  endforeach()
  set(${out} "${all}" PARENT_SCOPE)
endfunction()

# "6.0 6.1 2023.0-2026.1" -> "Scilab 6.0, 6.1 and 2023.0 to 2026.1", what the READMEs and the version
# resource say.
function(qm_release_text out releases)
  string(REPLACE " " ";" items "${releases}")
  list(TRANSFORM items REPLACE "-" " to ")
  list(POP_BACK items final)
  if(items)
    list(JOIN items ", " text)
    set(text "${text} and ${final}")
  else()
    set(text "${final}")
  endif()
  set(${out} "Scilab ${text}" PARENT_SCOPE)
endfunction()

# Sets QM_ROW_ARCH (x86_64 or i686), QM_ROW_BITS, QM_ROW_GATEWAY (6 or 5), QM_ROW_ENTRIES,
# QM_ROW_SPELLING, QM_ROW_LOADER, QM_ROW_RELEASES (every Scilab release served), QM_ROW_RELEASE (the
# same in words), QM_ROW_IMPORTS (folder of .def files) and QM_ROW_EXPORTS (the .def of our own DLL)
# in the caller's scope.
function(qm_windows_row row)
  set(found "")
  foreach(line ${QM_RELEASE_TABLE})
    string(REGEX REPLACE " *\\| *" ";" fields "${line}")
    list(GET fields 0 name)
    if(name STREQUAL row)
      set(found "${fields}")
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no Windows build row '${row}' (rows: ${QM_WINDOWS_ROWS})")
  endif()
  list(GET found 1 bits)
  list(GET found 2 gateway)
  list(GET found 3 entries)
  list(GET found 4 spelling)
  list(GET found 5 loader)
  list(GET found 6 imports)
  list(GET found 7 releases)
  # What the gateways can be built as (the table of functions): Scilab 6 with all its functions,
  # Scilab 5 with its first entries; and the cancel message is spelt one of two ways.
  list(LENGTH QM_FUNCTIONS functions)
  list(LENGTH QM_SCILAB5_ENTRIES most)
  if(NOT ((gateway EQUAL 6 AND entries EQUAL functions OR gateway EQUAL 5 AND entries GREATER 0
           AND entries LESS_EQUAL most) AND spelling MATCHES "^cancell?ed$" AND bits MATCHES "^(32|64)$"))
    message(FATAL_ERROR "row ${row}: no such build (gateway ${gateway}, ${entries} entries, "
                        "'${spelling}', ${bits}-bit)")
  endif()
  if(bits EQUAL 64)
    set(QM_ROW_ARCH x86_64 PARENT_SCOPE)
  else()
    set(QM_ROW_ARCH i686 PARENT_SCOPE)
  endif()
  qm_expand_releases(all "${releases}")
  qm_release_text(text "${releases}")
  set(dir ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(QM_ROW_BITS ${bits} PARENT_SCOPE)
  set(QM_ROW_GATEWAY ${gateway} PARENT_SCOPE)
  set(QM_ROW_ENTRIES ${entries} PARENT_SCOPE)
  set(QM_ROW_SPELLING ${spelling} PARENT_SCOPE)
  set(QM_ROW_LOADER ${loader} PARENT_SCOPE)
  set(QM_ROW_RELEASES "${all}" PARENT_SCOPE)
  set(QM_ROW_RELEASE "${text}" PARENT_SCOPE)
  set(QM_ROW_IMPORTS ${dir}/${imports} PARENT_SCOPE)
  set(QM_ROW_EXPORTS ${dir}/exports-scilab${gateway}.def PARENT_SCOPE)
endfunction()

# Writes a row's loader into DIR: loader.sce, or loader5.sce (with quillmere5.sci beside it) handing
# addinter the row's number of entries.
function(qm_row_loader row dir)
  qm_windows_row(${row})
  qm_write_loader(${QM_ROW_GATEWAY} ${QM_ROW_ENTRIES} ${dir})
endfunction()

# `cmake -P cmake/windows/rows.cmake` prints the table for scripts/dist.sh, a row a line, fields
# separated by '|': row, word size, gateway, entries, loader, releases (space-separated), the same in
# words.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(row ${QM_WINDOWS_ROWS})
    qm_windows_row(${row})
    list(JOIN QM_ROW_RELEASES " " releases)
    message(NOTICE "${row}|${QM_ROW_BITS}|${QM_ROW_GATEWAY}|${QM_ROW_ENTRIES}|${QM_ROW_LOADER}|${releases}|${QM_ROW_RELEASE}")
  endforeach()
endif()
