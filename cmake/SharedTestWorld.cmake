# The test world shared by every suite of a test run: written once per build of the
# world's writer, and linked (hard links) by the suites into their own folders.
#   cmake -DMODE=write -DPROGRAM=<zr5-testworld> -DWORLD=<folder> -P SharedTestWorld.cmake
#     writes the world into the folder unless it holds the world of this very
#     program, untouched since it was written;
#   cmake -DMODE=check -DWORLD=<folder> -P SharedTestWorld.cmake
#     fails when a file of the world changed since it was written: a test wrote
#     through a link instead of replacing its own copy, which would change the world
#     of every suite after it.
# Beside the folder: <folder>.key (the program it was written by) and <folder>.files
# (each file's size and modification time, as written).
cmake_minimum_required(VERSION 3.20)

# Every file of the world with its size and modification time (to the nanosecond),
# one a line, sorted.
function(world_state out)
  execute_process(COMMAND find . -type f -printf "%P %s %T@\n"
                  WORKING_DIRECTORY ${WORLD} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list ${WORLD}")
  endif()
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  list(REMOVE_ITEM lines "")
  list(SORT lines)
  list(JOIN lines "\n" state)
  set(${out} "${state}\n" PARENT_SCOPE)
endfunction()

function(read_if_there file out)
  set(content "")
  if(EXISTS ${file})
    file(READ ${file} content)
  endif()
  set(${out} "${content}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "write")
  # The program holds every writer of the world: a world written by another build of
  # it may differ.
  file(SHA256 ${PROGRAM} key)
  read_if_there(${WORLD}.key stored_key)
  read_if_there(${WORLD}.files stored_state)
  if(stored_key STREQUAL key AND IS_DIRECTORY ${WORLD})
    world_state(state)
    if(state STREQUAL stored_state)
      message(STATUS "${WORLD}: test world up to date")
      return()
    endif()
  endif()
  # Written beside the folder and moved into place, so that a folder named WORLD is
  # always a whole world; the key is written last.
  file(REMOVE ${WORLD}.key)
  string(RANDOM LENGTH 8 salt)
  set(fresh ${WORLD}.new.${salt})
  file(REMOVE_RECURSE ${fresh})
  execute_process(COMMAND ${PROGRAM} ${fresh} RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${fresh})
    message(FATAL_ERROR "${PROGRAM} ${fresh} failed (${status})")
  endif()
  # The program's version stamp is not a file of the world the suites write themselves.
  file(REMOVE ${fresh}/testworld.version)
  if(EXISTS ${WORLD})
    file(RENAME ${WORLD} ${WORLD}.old.${salt})
    file(REMOVE_RECURSE ${WORLD}.old.${salt})
  endif()
  file(RENAME ${fresh} ${WORLD})
  world_state(state)
  file(WRITE ${WORLD}.files "${state}")
  file(WRITE ${WORLD}.key.new "${key}")
  file(RENAME ${WORLD}.key.new ${WORLD}.key)
  message(STATUS "${WORLD}: test world written")
elseif(MODE STREQUAL "check")
  read_if_there(${WORLD}.files stored_state)
  world_state(state)
  if(NOT state STREQUAL stored_state)
    # The next run writes the world again.
    file(REMOVE ${WORLD}.key)
    string(REPLACE "\n" ";" before "${stored_state}")
    string(REPLACE "\n" ";" after "${state}")
    set(changed "")
    foreach(line IN LISTS before)
      if(NOT line IN_LIST after)
        list(APPEND changed "was: ${line}")
      endif()
    endforeach()
    foreach(line IN LISTS after)
      if(NOT line IN_LIST before)
        list(APPEND changed "now: ${line}")
      endif()
    endforeach()
    list(JOIN changed "\n  " changed)
    message(FATAL_ERROR "files of the shared test world ${WORLD} changed during the run "
                        "(a test wrote through a link):\n  ${changed}")
  endif()
  message(STATUS "${WORLD}: test world unchanged")
else()
  message(FATAL_ERROR "MODE must be write or check")
endif()
