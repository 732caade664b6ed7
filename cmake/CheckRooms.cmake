# SPDX-License-Identifier: Apache-2.0
# Checks the includes of the core against its rooms:
#   cmake -DMANIFEST=<build>/src/core/rooms.cmake -P cmake/CheckRooms.cmake
# The manifest (written by lindrel_check_rooms, cmake/LindrelRooms.cmake) sets
# CORE_DIR, ROOMS, and for each room ROOM_<room>_FILES (paths from CORE_DIR)
# and ROOM_<room>_USES (every room below it that it may use).
#
# Every .h, .cpp and .inc file under CORE_DIR must belong to one room, and a
# file's #include "..." of a header of another room must name a room that its
# own room uses. Each fault is printed on a line of its own, as
#   <CORE_DIR>/<file>: includes <header> of room <r>, which room <own> does not use
#   <CORE_DIR>/<file>: belongs to no room
#   <CORE_DIR>/<file>: belongs to rooms <a> and <b>
# and the script then fails; it prints nothing and succeeds when all is well.
cmake_minimum_required(VERSION 3.20)
if(NOT MANIFEST)
    message(FATAL_ERROR "CheckRooms.cmake: give -DMANIFEST=<rooms.cmake>")
endif()
include(${MANIFEST})

foreach(room IN LISTS ROOMS)
    foreach(file IN LISTS ROOM_${room}_FILES)
        if(DEFINED "OWNER_${file}")
            list(APPEND faults "${file}: belongs to rooms ${OWNER_${file}} and ${room}")
        else()
            set("OWNER_${file}" ${room})
        endif()
    endforeach()
endforeach()

file(GLOB_RECURSE present RELATIVE ${CORE_DIR} ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp ${CORE_DIR}/*.inc)
list(SORT present)
foreach(file IN LISTS present)
    if(NOT DEFINED "OWNER_${file}")
        list(APPEND faults "${file}: belongs to no room")
        continue()
    endif()
    set(room ${OWNER_${file}})
    file(STRINGS ${CORE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" header "${line}")
        # Headers outside the core (the generated Version.h) belong to no room.
        if(NOT DEFINED "OWNER_${header}")
            continue()
        endif()
        set(other ${OWNER_${header}})
        if(other STREQUAL room OR other IN_LIST ROOM_${room}_USES)
            continue()
        endif()
        list(APPEND faults "${file}: includes ${header} of room ${other}, which room ${room} does not use")
    endforeach()
endforeach()

if(faults)
    # One unwrapped line a fault, so that an editor can jump to each file.
    foreach(fault IN LISTS faults)
        message(NOTICE "${CORE_DIR}/${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "The rooms of the core are crossed (${count} faults above): a room "
                        "may include only its own headers and those of the rooms it uses.")
endif()
