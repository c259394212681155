# cmake -DOS=linux|windows -DROW= -DVERSION= -DSOURCE= -DLIBRARY= -DLOADER= -DREFERENCE= -DJAR=
#       -DSTAGE= -DOUT= -P pack.cmake
# Lays the toolbox out in STAGE/quillmere and packs that folder into OUT, under the name
# toolbox.cmake gives it for OS and the word size of ROW, the release table's row whose Scilab
# releases the toolbox serves (cmake/windows/rows.cmake): its DESCRIPTION asks for them from the
# first on. A Windows toolbox is a .zip whose text files end their lines in CR LF, as the dist's do.
# JAR may be empty: then the toolbox has no help jar and its loader points to the reference instead.
include(${CMAKE_CURRENT_LIST_DIR}/toolbox.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/windows/rows.cmake)
qm_windows_row(${ROW})
if(NOT QM_ROW_GATEWAY EQUAL 6)
  message(FATAL_ERROR "atoms: ${ROW} is no Scilab 6 build")
endif()
qm_atoms_archive(name ${OS} ${QM_ROW_BITS} ${VERSION})
set(archive ${OUT}/${name})
set(root ${STAGE}/${QM_ATOMS_NAME})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${root}/etc)

set(QM_VERSION ${VERSION})
list(GET QM_ROW_RELEASES 0 first_release)
set(QM_ATOMS_SCILAB ">= ${first_release}")
# No other toolbox is needed; ATOMS reads the field only with the blank after its colon, which a
# line of the template itself would not keep safely.
set(QM_ATOMS_DEPENDS "")
string(TIMESTAMP QM_ATOMS_DATE "%Y-%m-%d %H:%M:%S" UTC)
configure_file(${SOURCE}/DESCRIPTION.in ${root}/DESCRIPTION @ONLY)
file(COPY ${SOURCE}/${QM_ATOMS_NAME}.start ${SOURCE}/${QM_ATOMS_NAME}.quit DESTINATION ${root}/etc)
file(COPY ${SOURCE}/unloader.sce ${LIBRARY} ${LOADER} ${REFERENCE} DESTINATION ${root})
if(JAR)
  file(COPY ${JAR} DESTINATION ${root}/jar)
endif()

set(pack czf ${archive})
if(OS STREQUAL "windows")
  set(pack cf ${archive} --format=zip)
  get_filename_component(loader ${LOADER} NAME)
  get_filename_component(reference ${REFERENCE} NAME)
  foreach(text DESCRIPTION etc/${QM_ATOMS_NAME}.start etc/${QM_ATOMS_NAME}.quit unloader.sce
               ${loader} ${reference})
    file(READ ${root}/${text} content)
    string(REGEX REPLACE "\r*\n" "\r\n" content "${content}")
    file(WRITE ${root}/${text} "${content}")
  endforeach()
endif()

file(REMOVE ${archive})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar ${pack} ${QM_ATOMS_NAME}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${archive})
  message(FATAL_ERROR "atoms: ${archive} could not be written")
endif()
