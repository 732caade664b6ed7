# SPDX-License-Identifier: Apache-2.0
# The rooms of the core. Each folder of src/core is a static library of its
# own, lindrel_<room>, that uses only rooms declared before it: a room cannot
# come to need a room above it, so no two rooms can need each other. A room's
# files may include the headers of their own room and of the rooms it uses,
# directly or through another; cmake/CheckRooms.cmake holds every file of the
# core to that before anything is compiled.
#
# The include root stays src/core (and the generated folder for Version.h), so
# a file names a header as "data/LineView.h" whichever room it lives in.

set(LINDREL_CORE_DIR ${PROJECT_SOURCE_DIR}/src/core)

# lindrel_room(<room> [USES <room>...] FILES <file>...)
# Declares room <room> with its sources and headers, given from the room's
# folder. A file given by a path into another folder belongs to this room
# all the same. FATAL_ERROR for a used room that is not declared yet.
function(lindrel_room room)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;FILES")
    set(target lindrel_${room})
    add_library(${target} STATIC ${arg_FILES})
    target_include_directories(${target} PUBLIC ${LINDREL_CORE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} PUBLIC lindrel_options)
    set(reach "")
    foreach(used IN LISTS arg_USES)
        get_property(declared GLOBAL PROPERTY LINDREL_ROOM_${used}_REACH SET)
        if(NOT declared)
            message(FATAL_ERROR "Room ${room} uses ${used}, which is not a room declared before it")
        endif()
        get_property(below GLOBAL PROPERTY LINDREL_ROOM_${used}_REACH)
        list(APPEND reach ${used} ${below})
        target_link_libraries(${target} PUBLIC lindrel_${used})
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set(files "")
    foreach(file IN LISTS arg_FILES)
        cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE
                   OUTPUT_VARIABLE absolute)
        cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${LINDREL_CORE_DIR} OUTPUT_VARIABLE relative)
        list(APPEND files ${relative})
    endforeach()
    set_property(GLOBAL PROPERTY LINDREL_ROOM_${room}_REACH "${reach}")
    set_property(GLOBAL PROPERTY LINDREL_ROOM_${room}_FILES "${files}")
    set_property(GLOBAL APPEND PROPERTY LINDREL_ROOMS ${room})
endfunction()

# Writes the rooms declared so far to <manifest> for cmake/CheckRooms.cmake,
# and makes every room's build wait for that check, which runs again whenever
# a file of the core changes.
function(lindrel_check_rooms manifest)
    get_property(rooms GLOBAL PROPERTY LINDREL_ROOMS)
    set(text "set(CORE_DIR \"${LINDREL_CORE_DIR}\")\nset(ROOMS \"${rooms}\")\n")
    set(inputs "")
    foreach(room IN LISTS rooms)
        get_property(reach GLOBAL PROPERTY LINDREL_ROOM_${room}_REACH)
        get_property(files GLOBAL PROPERTY LINDREL_ROOM_${room}_FILES)
        string(APPEND text "set(ROOM_${room}_USES \"${reach}\")\nset(ROOM_${room}_FILES \"${files}\")\n")
    endforeach()
    file(CONFIGURE OUTPUT ${manifest} CONTENT "${text}")
    # Files that belong to no room are refused too, so new ones are looked at.
    file(GLOB_RECURSE inputs CONFIGURE_DEPENDS ${LINDREL_CORE_DIR}/*.h ${LINDREL_CORE_DIR}/*.cpp
         ${LINDREL_CORE_DIR}/*.inc)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/rooms-checked.stamp)
    add_custom_command(OUTPUT ${stamp}
        COMMAND ${CMAKE_COMMAND} -DMANIFEST=${manifest} -P ${PROJECT_SOURCE_DIR}/cmake/CheckRooms.cmake
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${inputs} ${manifest} ${PROJECT_SOURCE_DIR}/cmake/CheckRooms.cmake
        COMMENT "Checking that each room of the core includes only the rooms it uses" VERBATIM)
    add_custom_target(lindrel_room_check DEPENDS ${stamp})
    foreach(room IN LISTS rooms)
        add_dependencies(lindrel_${room} lindrel_room_check)
    endforeach()
endfunction()
