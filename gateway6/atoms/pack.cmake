# cmake -DNAME= -DVERSION= -DSCILAB= -DSOURCE= -DLIBRARY= -DLOADER= -DREFERENCE= -DJAR= -DSTAGE=
#       -DARCHIVE= -P pack.cmake
# Lays the toolbox out in STAGE/NAME and packs that folder into ARCHIVE. JAR may be empty: then the
# toolbox has no help jar and its loader points to the reference instead.
set(root ${STAGE}/${NAME})
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${root}/etc)

set(QM_ATOMS_NAME ${NAME})
set(QM_VERSION ${VERSION})
set(QM_ATOMS_SCILAB ${SCILAB})
# No other toolbox is needed; ATOMS reads the field only with the blank after its colon, which a
# line of the template itself would not keep safely.
set(QM_ATOMS_DEPENDS "")
string(TIMESTAMP QM_ATOMS_DATE "%Y-%m-%d %H:%M:%S" UTC)
configure_file(${SOURCE}/DESCRIPTION.in ${root}/DESCRIPTION @ONLY)
file(COPY ${SOURCE}/${NAME}.start ${SOURCE}/${NAME}.quit DESTINATION ${root}/etc)
file(COPY ${SOURCE}/unloader.sce ${LIBRARY} ${LOADER} ${REFERENCE} DESTINATION ${root})
if(JAR)
  file(COPY ${JAR} DESTINATION ${root}/jar)
endif()

file(REMOVE ${ARCHIVE})
get_filename_component(dir ${ARCHIVE} DIRECTORY)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${ARCHIVE} ${NAME}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${ARCHIVE})
  message(FATAL_ERROR "atoms: ${ARCHIVE} could not be written")
endif()
