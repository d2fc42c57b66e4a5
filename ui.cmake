# telvane-ui: the windows, dialogs, drawing and device widgets; and the program.

set(TELVANE_UI_SOURCES)
foreach(folder IN LISTS TELVANE_CORE_FOLDERS ITEMS sync app widgets)
  if(folder STREQUAL "app" OR folder STREQUAL "widgets")
    file(GLOB found CONFIGURE_DEPENDS ${folder}/*.h ${folder}/*.cpp)
  else()
    file(GLOB found CONFIGURE_DEPENDS ${folder}/ui/*.h ${folder}/ui/*.cpp)
  endif()
  list(APPEND TELVANE_UI_SOURCES ${found})
endforeach()
# The program's front and the entries of its parts are built apart (below).
list(REMOVE_ITEM TELVANE_UI_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp
     ${CMAKE_CURRENT_SOURCE_DIR}/app/WindowPart.cpp ${CMAKE_CURRENT_SOURCE_DIR}/app/SyncPart.cpp)
add_library(telvane-ui STATIC ${TELVANE_UI_SOURCES})
target_include_directories(telvane-ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(telvane-ui PUBLIC telvane-core telvane-sync Qt6::Gui Qt6::Widgets)

include(GNUInstallDirs)

# The program is a small front with the command line, which links telvane-core
# alone (Qt Core, SQLite), and two parts it loads only when a run needs them
# (app/ProgramParts.h): the window (telvane-ui: Qt Widgets, Gui, OpenGL) and
# the sync commands (telvane-sync: Qt Network, the secret store). So --query,
# --import and --export start without any of those libraries. The parts lie
# beside the program in the build folder and in lib/telvane/ once installed;
# the front looks in both.
set(TELVANE_PARTS_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/telvane)
file(RELATIVE_PATH TELVANE_PARTS_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR}/telvane)
add_executable(telvane app/main.cpp)
target_link_libraries(telvane PRIVATE telvane-core)
target_compile_definitions(telvane PRIVATE TELVANE_PARTS_DIR="${TELVANE_PARTS_FROM_BIN}")
find_package(Fontconfig REQUIRED)
add_library(telvane-window MODULE app/WindowPart.cpp)
target_link_libraries(telvane-window PRIVATE telvane-ui Fontconfig::Fontconfig)
add_library(telvane-sync-commands MODULE app/SyncPart.cpp)
target_link_libraries(telvane-sync-commands PRIVATE telvane-sync)
foreach(part telvane-window telvane-sync-commands)
  set_target_properties(${part} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  # The libraries linked into a part stay its own: none of their symbols is
  # exported, so the part's copy of telvane-core never meets the front's, and
  # its calls into them bind at link time.
  target_link_options(${part} PRIVATE LINKER:--exclude-libs,ALL)
endforeach()
# Building the program builds its parts.
add_dependencies(telvane telvane-window telvane-sync-commands)

# Installing (cmake --install build [--prefix DIR]): the program and the mail
# helper side by side in bin/ (the browser starts telvane-mail from the
# program's own folder), its parts in lib/telvane/, the desktop entry (it
# opens .vcf files) and the icon.
install(TARGETS telvane telvane-mail RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS telvane-window telvane-sync-commands LIBRARY DESTINATION ${TELVANE_PARTS_INSTALL_DIR})
install(FILES res/telvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/telvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
