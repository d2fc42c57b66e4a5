# Checks that the program uses its one-letter modes by name: no source file
# compares or assigns a bare mode letter ('S', 'P', 'Y', 'M' or 'N') where a
# mode enum belongs (ViewMode::Page, FilterMode::Multi, SearchMode::On, ...).
# Only the settings file's reader and writer, settings/AppSettings.cpp, turn
# letters into modes and back. Comments are not looked at, nor character
# literals with a prefix (u'N'), nor the enumerators that give the letters
# (Page = 'P'). Run as: cmake -DROOT=<source dir> -P ModeLetters.cmake
cmake_minimum_required(VERSION 3.25)

set(folders app widgets res data device settings browser filters editor pim notes sync bench fuzz)
set(allowed settings/AppSettings.cpp)

set(letter "'[SPYMN]'")
set(statement "[^\n]*")
set(patterns
  "[^<>]=[ \t]*${letter}"                 # x == 'S', x != 'S', x = 'S'
  "[^A-Za-z0-9_]${letter}[ \t]*[=!]="     # 'S' == x
  "case[ \t]+${letter}[ \t]*:"            # case 'S':
  "\\?[ \t]*${letter}[ \t]*:"             # c ? 'Y' : ...
)

set(wrong "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name ${ROOT} ${file})
    if(name IN_LIST allowed)
      continue()
    endif()
    file(READ ${file} text)
    # Quick exit for the many files without a mode letter at all.
    if(NOT text MATCHES "${letter}")
      continue()
    endif()
    # A semicolon would split the statements found; it is kept aside.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    # Enumerators that give a mode its letter: "Page = 'P'" at the start of a
    # line or after "{" or ",".
    string(REGEX REPLACE "([{,\n][ \t]*)[A-Z][A-Za-z0-9_]*[ \t]*=[ \t]*'[A-Z]'" "\\1" text "${text}")
    foreach(pattern IN LISTS patterns)
      string(REGEX MATCHALL "${statement}${pattern}${statement}" hits "${text}")
      foreach(hit IN LISTS hits)
        string(STRIP "${hit}" hit)
        string(REPLACE "<semicolon>" ";" hit "${hit}")
        string(APPEND wrong "  ${name}: ${hit}\n")
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "Bare mode letters where a mode enum belongs (ViewMode::Page, SearchMode::On, ...):\n${wrong}")
endif()
message(STATUS "The modes are used by name.")
