# SPDX-License-Identifier: Apache-2.0
# What a release says of itself, from CHANGELOG.md and project()'s version:
# the Debian changelog, the AppStream release list, the manual pages' version
# and date. CHANGELOG.md's newest section must be project()'s version.
#
# CHANGELOG.md: a section "## VERSION (YYYY-MM-DD)" for each version, the
# newest first, holding "- " items whose further lines are indented by two.
# The Debian changelog dates a version at noon UTC, or at the time that its
# heading gives after the date ("(2026-12-17 11:36 UTC)"): versions of one
# day need their times, since each entry must be newer than the one before.

set(LINDREL_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LINDREL_CHANGELOG})
file(STRINGS ${LINDREL_CHANGELOG} lindrel_changelog_lines)

set(LINDREL_DEBIAN_CHANGELOG "")
set(LINDREL_APPSTREAM_RELEASES "")
set(LINDREL_RELEASE_DATE "")
set(version "")

# Ends the section of ${version}: its trailer line, dated by its heading.
macro(lindrel_end_section)
    if(version)
        execute_process(COMMAND date -u -R -d "${date} ${time}"
                        OUTPUT_VARIABLE rfc_date OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        string(APPEND LINDREL_DEBIAN_CHANGELOG
               "\n -- ${LINDREL_MAINTAINER}  ${rfc_date}\n")
    endif()
endmacro()

foreach(line IN LISTS lindrel_changelog_lines)
    if(line MATCHES "^## ([0-9]+\\.[0-9]+\\.[0-9]+) \\(([0-9]+-[0-9]+-[0-9]+)( [0-9]+:[0-9]+ UTC)?\\)$")
        lindrel_end_section()
        set(version ${CMAKE_MATCH_1})
        set(date ${CMAKE_MATCH_2})
        set(time 12:00)
        if(CMAKE_MATCH_3)
            string(REGEX REPLACE "^ (.*) UTC$" "\\1" time "${CMAKE_MATCH_3}")
        endif()
        if(NOT LINDREL_RELEASE_DATE)
            if(NOT version STREQUAL PROJECT_VERSION)
                message(FATAL_ERROR "CHANGELOG.md's newest version is ${version}, "
                                    "project() says ${PROJECT_VERSION}")
            endif()
            set(LINDREL_RELEASE_DATE ${date})
        else()
            string(APPEND LINDREL_DEBIAN_CHANGELOG "\n")
        endif()
        string(APPEND LINDREL_DEBIAN_CHANGELOG
               "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
        string(APPEND LINDREL_APPSTREAM_RELEASES
               "    <release version=\"${version}\" date=\"${date}\"/>\n")
    elseif(line MATCHES "^## ")
        message(FATAL_ERROR
            "CHANGELOG.md: a version's heading is \"## X.Y.Z (YYYY-MM-DD[ HH:MM UTC])\": ${line}")
    elseif(version AND line MATCHES "^- (.*)$")
        string(APPEND LINDREL_DEBIAN_CHANGELOG "  * ${CMAKE_MATCH_1}\n")
    elseif(version AND line MATCHES "^  (.*)$")
        string(APPEND LINDREL_DEBIAN_CHANGELOG "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
lindrel_end_section()
if(NOT LINDREL_RELEASE_DATE)
    message(FATAL_ERROR "CHANGELOG.md has no section \"## ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()

file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/doc/changelog CONTENT "${LINDREL_DEBIAN_CHANGELOG}")
configure_file(${PROJECT_SOURCE_DIR}/data/${LINDREL_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/data/${LINDREL_APP_ID}.metainfo.xml @ONLY)
foreach(page lindrel.1 lindrel-cli.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page} ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
endforeach()
