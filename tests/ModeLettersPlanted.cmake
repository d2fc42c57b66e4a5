# Shows that the mode-letters check catches what it is for and nothing else: in
# a scratch tree, every planted use of a bare mode letter must be named, and
# lines that only look alike (comments, prefixed literals, enumerators, other
# letters, the settings file's reader and writer) must not be.
# Run as: cmake -DCHECK=<ModeLetters.cmake> -DWORK=<scratch dir> -P ModeLettersPlanted.cmake
file(REMOVE_RECURSE ${WORK})
set(planted
  "if (m_state.currentViewMode == 'S')"
  "m_state.searchActive = 'Y'<semicolon>"
  "case 'M':"
  "if ('P' != m_settings.viewMode)"
  "hit = found ? 'Y' : 'N'<semicolon>"
)
set(body "")
foreach(line IN LISTS planted)
  string(APPEND body "    ${line}\n")
endforeach()
string(REPLACE "<semicolon>" ";" body "${body}")
file(WRITE ${WORK}/browser/Planted.cpp "void planted()\n{\n${body}}\n")
file(WRITE ${WORK}/browser/ui/Alike.cpp
  "// The view starts in 'S' mode, as x == 'S' says.\n"
  "/* and mode == 'P' here */\n"
  "enum class Mode : char { Off = 'N', On = 'Y' };\n"
  "enum class View : char {\n    Select = 'S',\n    Page = 'P',\n};\n"
  "const bool alike = c == u'N' || letter == u'H' || tab == 'H' || c >= 'M' || c <= 'Y';\n")
file(WRITE ${WORK}/settings/AppSettings.cpp "const bool page = letter == 'P';\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The mode-letters check let planted mode letters pass.")
endif()
foreach(line IN LISTS planted)
  string(REPLACE "<semicolon>" ";" line "${line}")
  string(FIND "${said}" "browser/Planted.cpp: ${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The mode-letters check did not name the planted \"${line}\":\n${said}")
  endif()
endforeach()
foreach(name IN ITEMS browser/ui/Alike.cpp settings/AppSettings.cpp)
  string(FIND "${said}" "${name}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The mode-letters check named ${name}, which holds no mode letter in use:\n${said}")
  endif()
endforeach()
message(STATUS "The mode-letters check catches planted mode letters and nothing alike.")
