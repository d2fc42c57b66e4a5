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
list(REMOVE_ITEM TELVANE_UI_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/main.cpp)
add_library(telvane-ui STATIC ${TELVANE_UI_SOURCES})
target_include_directories(telvane-ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(telvane-ui PUBLIC telvane-core telvane-sync Qt6::Gui Qt6::Widgets)

add_executable(telvane app/main.cpp)
target_link_libraries(telvane PRIVATE telvane-ui)

# Installing (cmake --install build [--prefix DIR]): the program and the mail
# helper side by side in bin/ (the browser starts telvane-mail from the
# program's own folder), the desktop entry (it opens .vcf files) and the icon.
include(GNUInstallDirs)
install(TARGETS telvane telvane-mail RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/telvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/telvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
