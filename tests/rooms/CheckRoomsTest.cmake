# SPDX-License-Identifier: Apache-2.0
# The room check (cmake/CheckRooms.cmake) over a small core of four rooms in
# core/: base at the bottom, low on base, high on low and base, side on low.
# Each case declares the rooms its own way and gives the faults the check
# must find, no more and no fewer.
#   cmake -DCHECKER=<cmake/CheckRooms.cmake> -DWORK=<a folder> -P CheckRoomsTest.cmake
cmake_minimum_required(VERSION 3.20)
set(core ${CMAKE_CURRENT_LIST_DIR}/core)
set(failures "")

# expect(<case> <manifest text> [<fault>...]): no fault means the check passes.
function(expect name rooms)
    set(manifest ${WORK}/${name}.cmake)
    file(WRITE ${manifest} "set(CORE_DIR \"${core}\")\n${rooms}")
    execute_process(COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${CHECKER}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    string(REGEX MATCHALL "${core}/[^\n]*" found "${err}")
    list(TRANSFORM found REPLACE "^${core}/" "")
    set(expected "${ARGN}")
    if(NOT "${found}" STREQUAL "${expected}")
        set(failures "${failures}\n${name}: expected [${expected}], found [${found}]" PARENT_SCOPE)
    elseif(NOT "${expected}" STREQUAL "" AND status EQUAL 0)
        set(failures "${failures}\n${name}: the faults were printed but the check passed" PARENT_SCOPE)
    elseif("${expected}" STREQUAL "" AND NOT status EQUAL 0)
        set(failures "${failures}\n${name}: the check failed: ${err}" PARENT_SCOPE)
    endif()
endfunction()

# Rooms as CMakeLists declare them, each with every room it reaches below.
set(files [[
set(ROOM_base_FILES "base/Base.h")
set(ROOM_low_FILES "low/Low.h")
set(ROOM_high_FILES "high/High.h")
set(ROOM_side_FILES "side/Side.cpp")
]])
set(rooms "set(ROOMS \"base;low;high;side\")\n")

expect(orderKept "${rooms}${files}
set(ROOM_base_USES \"\")
set(ROOM_low_USES \"base\")
set(ROOM_high_USES \"low;base\")
set(ROOM_side_USES \"low;base\")
")

# high's header moved down into base: base now includes the room above it.
expect(includesARoomAbove "${rooms}
set(ROOM_base_FILES \"base/Base.h;high/High.h\")
set(ROOM_low_FILES \"low/Low.h\")
set(ROOM_high_FILES \"\")
set(ROOM_side_FILES \"side/Side.cpp\")
set(ROOM_base_USES \"\")
set(ROOM_low_USES \"base\")
set(ROOM_high_USES \"low;base\")
set(ROOM_side_USES \"low;base\")
"
    "high/High.h: includes low/Low.h of room low, which room base does not use")

# side and high use only base: low, beside them, is not theirs to include.
expect(includesARoomNotUsed "${rooms}${files}
set(ROOM_base_USES \"\")
set(ROOM_low_USES \"base\")
set(ROOM_high_USES \"base\")
set(ROOM_side_USES \"base\")
"
    "high/High.h: includes low/Low.h of room low, which room high does not use"
    "side/Side.cpp: includes low/Low.h of room low, which room side does not use")

# A file that no room lists is refused, and so is one that two rooms list.
expect(fileInNoRoomOrTwo "${rooms}
set(ROOM_base_FILES \"base/Base.h\")
set(ROOM_low_FILES \"low/Low.h\")
set(ROOM_high_FILES \"high/High.h\")
set(ROOM_side_FILES \"low/Low.h\")
set(ROOM_base_USES \"\")
set(ROOM_low_USES \"base\")
set(ROOM_high_USES \"low;base\")
set(ROOM_side_USES \"low;base\")
"
    "low/Low.h: belongs to rooms low and side"
    "side/Side.cpp: belongs to no room")

if(failures)
    message(FATAL_ERROR "The room check answered wrongly:${failures}")
endif()
