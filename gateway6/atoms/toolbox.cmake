# The toolbox's name and how its archives are named, for the build (CMakeLists.txt) and for
# pack.cmake, which scripts/dist.sh runs too. The toolbox is named "quillmere": ATOMS names are
# lower case, and it is the name the gateway's loader and installer already use.
set(QM_ATOMS_NAME quillmere)

# qm_atoms_archive(OUT OS BITS VERSION): the archive's file name for one platform and word size:
# quillmere_<version>.bin.x86_64.linux.tar.gz for 64-bit Linux;
# quillmere_<version>.bin.x64.windows.zip and quillmere_<version>.bin.x86.windows.zip for 64-bit
# and 32-bit Scilab on Windows. atomsInstall of a local file reads only its ending, and on Windows
# it unpacks nothing but a .zip (elsewhere .tar.gz and .zip); the rest of the name tells users
# which archive is theirs.
function(qm_atoms_archive out os bits version)
  if(os STREQUAL "linux" AND bits EQUAL 64)
    set(platform x86_64.linux.tar.gz)
  elseif(os STREQUAL "windows" AND bits EQUAL 64)
    set(platform x64.windows.zip)
  elseif(os STREQUAL "windows" AND bits EQUAL 32)
    set(platform x86.windows.zip)
  else()
    message(FATAL_ERROR "atoms: no toolbox for ${bits}-bit ${os}")
  endif()
  set(${out} ${QM_ATOMS_NAME}_${version}.bin.${platform} PARENT_SCOPE)
endfunction()

# `cmake -DOS= -DBITS= -DVERSION= -P toolbox.cmake` prints that name, for scripts/dist.sh.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  qm_atoms_archive(name "${OS}" "${BITS}" "${VERSION}")
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${name})
endif()
