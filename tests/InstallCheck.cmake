# Installs the build into a fresh prefix and checks that the program, its
# parts, the mail helper, the desktop entry and the icon land where the
# program and the desktop look for them, and that the installed program opens
# its window from there; validates the desktop entry when
# desktop-file-validate is installed.
# Run as: cmake -DBUILD=<build dir> -DPREFIX=<empty folder> -DPARTS=<the parts' folder under the prefix>
#         -P InstallCheck.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${output}")
endif()
set(missing "")
foreach(file bin/telvane bin/telvane-mail ${PARTS}/telvane-window.so ${PARTS}/telvane-sync-commands.so
        share/applications/telvane.desktop share/icons/hicolor/scalable/apps/telvane.svg)
  if(NOT EXISTS ${PREFIX}/${file})
    string(APPEND missing "  ${file}\n")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Not installed:\n${missing}")
endif()
# The mail helper starts (without an address it only prints its usage).
execute_process(COMMAND ${PREFIX}/bin/telvane-mail RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
if(NOT result MATCHES "^[0-9]+$")
  message(FATAL_ERROR "The installed telvane-mail does not start: ${result}")
endif()
# The installed program runs from its new place (its command line needs no display).
execute_process(COMMAND ${PREFIX}/bin/telvane --version RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "^Telvane Version")
  message(FATAL_ERROR "The installed telvane --version gave ${result}: ${output}")
endif()
# Its window comes up from the installed part (offscreen, saving a picture of
# itself once it is up, then ending) on a data root of its own.
set(scratch ${PREFIX}/window-check)
file(MAKE_DIRECTORY ${scratch}/root ${scratch}/config ${scratch}/runtime)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen TELVANE_ROOT=${scratch}/root
                        TELVANE_SCREENSHOT=${scratch}/shot.png XDG_CONFIG_HOME=${scratch}/config
                        XDG_RUNTIME_DIR=${scratch}/runtime ${PREFIX}/bin/telvane
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 60)
if(NOT result EQUAL 0 OR NOT EXISTS ${scratch}/shot.png)
  message(FATAL_ERROR "The installed program did not open its window (${result}):\n${output}")
endif()
file(READ ${PREFIX}/share/applications/telvane.desktop entry)
foreach(line "Exec=telvane %F" "Icon=telvane" "MimeType=text/vcard;text/x-vcard;")
  string(FIND "${entry}" "${line}" at)
  if(at LESS 0)
    message(FATAL_ERROR "The desktop entry lacks \"${line}\"")
  endif()
endforeach()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND ${VALIDATE} ${PREFIX}/share/applications/telvane.desktop
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refuses the entry:\n${output}")
  endif()
else()
  message(STATUS "desktop-file-validate is not installed; the entry was checked by its lines only.")
endif()
file(REMOVE_RECURSE ${PREFIX})
message(STATUS "The installed layout holds.")
