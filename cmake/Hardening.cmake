# SPDX-License-Identifier: Apache-2.0
# Release and package builds take Debian's hardening flags from
# dpkg-buildflags: the stack protector, _FORTIFY_SOURCE, a read-only
# relocation table bound at start (relro, now); the compiler makes PIE by
# default. CMake's own optimisation stays: -g and -O2 are left out.
option(LINDREL_HARDEN "Build Release programs with the hardening flags of dpkg-buildflags" ON)
if(LINDREL_HARDEN AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$"
   AND NOT LINDREL_SANITIZE AND NOT LINDREL_TSAN AND NOT LINDREL_FUZZ)
    find_program(DPKG_BUILDFLAGS dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS)
        message(FATAL_ERROR "dpkg-buildflags (dpkg-dev) is missing: scripts/setup.sh installs it, "
                            "or configure with -DLINDREL_HARDEN=OFF")
    endif()
    set(LINDREL_HARDENING_ENV
        "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
        DEB_CXXFLAGS_MAINT_STRIP=-g\ -O2)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env ${LINDREL_HARDENING_ENV} ${DPKG_BUILDFLAGS} --get ${kind}
            OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(LINDREL_${kind} UNIX_COMMAND "${flags}")
    endforeach()
    target_compile_options(lindrel_options INTERFACE ${LINDREL_CPPFLAGS} ${LINDREL_CXXFLAGS})
    target_link_options(lindrel_options INTERFACE ${LINDREL_LDFLAGS})
    message(STATUS "Hardening: ${LINDREL_CPPFLAGS};${LINDREL_CXXFLAGS};${LINDREL_LDFLAGS}")
endif()
