# Shows that the house-arrows check catches what it is for: a tree with one
# planted include of browser/ from editor/ must fail it.
# Run as: cmake -DCHECK=<HouseArrows.cmake> -DWORK=<scratch dir> -P HouseArrowsPlanted.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/editor/Planted.cpp "#include \"browser/BrowserSession.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE said)
file(REMOVE_RECURSE ${WORK})
if(result EQUAL 0)
  message(FATAL_ERROR "The house-arrows check let a planted include of browser/ from editor/ pass.")
endif()
if(NOT said MATCHES "editor/Planted.cpp")
  message(FATAL_ERROR "The house-arrows check failed without naming the planted file:\n${said}")
endif()
message(STATUS "The house-arrows check catches a planted include.")
