# telvane-ui: the windows, dialogs, drawing and device widgets; and the program.

add_library(telvane-ui STATIC
  app/CAboutDlg.h app/CAboutDlg.cpp
  app/CMainFrame.h app/CMainFrame.cpp
  app/CTelvaneApp.h app/CTelvaneApp.cpp
  app/CTelvaneDoc.h app/CTelvaneDoc.cpp
  app/CommandMap.h app/CommandMap.cpp
  app/ControlIds.h app/ControlIds.cpp
  app/DialogUnits.h
  app/Prompter.h app/Prompter.cpp
  app/RecentFileList.h app/RecentFileList.cpp
  browser/CTelvaneView.h browser/CTelvaneView.cpp
  browser/CContactListBox.h browser/CContactListBox.cpp
  browser/DetailFont.h browser/DetailFont.cpp
  browser/TextMeasure.h browser/TextMeasure.cpp
  browser/WaitCursor.h
  res/Icons.h res/Icons.cpp
  filters/CategorySelection.h filters/CategorySelection.cpp
  filters/CMultiCatDlg.h filters/CMultiCatDlg.cpp
  filters/CSearchDlg.h filters/CSearchDlg.cpp
)
target_include_directories(telvane-ui PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(telvane-ui PUBLIC telvane-core Qt6::Gui Qt6::Widgets)

add_executable(telvane app/main.cpp)
target_link_libraries(telvane PRIVATE telvane-ui)
