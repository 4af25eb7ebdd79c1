# A test run leaves the checkout and the program folder as it found them:
# tests write only inside their own temporary folders.
#   cmake -DMODE=before|after -DSOURCE_DIR=... -DPROGRAM_DIR=... -DSTATE=<file> -P VelloxRunCheck.cmake
# "before" notes the checkout's changed and new files and the time; "after"
# fails naming every file that a test added or changed since.
foreach(v MODE SOURCE_DIR PROGRAM_DIR STATE)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "VelloxRunCheck: ${v} is required")
  endif()
endforeach()

find_program(GIT git)
function(checkout_changes out)
  set(${out} "" PARENT_SCOPE)
  if(NOT GIT OR NOT EXISTS "${SOURCE_DIR}/.git")
    return()
  endif()
  execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain=v1 --untracked-files=all
    OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0)
    return()
  endif()
  string(REPLACE ";" "\\;" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

checkout_changes(now)
if(MODE STREQUAL "before")
  file(WRITE "${STATE}" "${now}")  # its time stamp is the start of the run
  return()
endif()

file(READ "${STATE}" before)
set(found)
foreach(line IN LISTS now)
  list(FIND before "${line}" at)
  if(at EQUAL -1)
    list(APPEND found "checkout: ${line}")
  endif()
endforeach()
execute_process(COMMAND find "${PROGRAM_DIR}" -newer "${STATE}" -not -type d -print
  OUTPUT_VARIABLE newer ERROR_QUIET)
string(REGEX REPLACE "\n$" "" newer "${newer}")
if(newer)
  string(REPLACE "\n" ";" newer "${newer}")
  foreach(f IN LISTS newer)
    list(APPEND found "program folder: ${f}")
  endforeach()
endif()
if(found)
  list(JOIN found "\n  " text)
  message(FATAL_ERROR "Tests wrote outside their temporary folders:\n  ${text}")
endif()
message(STATUS "The checkout and the program folder are as before the tests.")
