# SPDX-License-Identifier: Apache-2.0
# Release and package builds take Debian's hardening flags from
# dpkg-buildflags: the stack protector, _FORTIFY_SOURCE, a read-only
# relocation table bound at start (relro, now); the compiler makes PIE by
# default. Newer dpkg-buildflags add stack clash protection and control flow
# protection: they are added here where the compiler takes them, so that an
# older Debian builds the same. CMake's own optimisation stays: -g and -O2 are
# left out.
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
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "LINDREL_HAS${flag}" known)
        check_cxx_compiler_flag(${flag} ${known})
        if(${known} AND NOT flag IN_LIST LINDREL_CXXFLAGS)
            list(APPEND LINDREL_CXXFLAGS ${flag})
        endif()
    endforeach()
    # Control flow protection marks a program only when every object linked
    # into it is marked, and the C runtime's start files of Debian 12 are
    # not. They hold nothing that a shadow stack breaks, and Linux enforces
    # no indirect branch tracking in user programs: there the linker is told
    # to mark the program, as it marks one built where they are.
    if("-fcf-protection" IN_LIST LINDREL_CXXFLAGS)
        include(CheckCXXSourceCompiles)
        set(CMAKE_REQUIRED_FLAGS -fcf-protection)
        set(CMAKE_REQUIRED_LINK_OPTIONS -Wl,-z,cet-report=error)
        check_cxx_source_compiles("int main() { return 0; }" LINDREL_START_FILES_MARKED)
        unset(CMAKE_REQUIRED_FLAGS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(NOT LINDREL_START_FILES_MARKED)
            list(APPEND LINDREL_LDFLAGS -Wl,-z,ibt -Wl,-z,shstk)
        endif()
    endif()
    target_compile_options(lindrel_options INTERFACE ${LINDREL_CPPFLAGS} ${LINDREL_CXXFLAGS})
    target_link_options(lindrel_options INTERFACE ${LINDREL_LDFLAGS})
    message(STATUS "Hardening: ${LINDREL_CPPFLAGS};${LINDREL_CXXFLAGS};${LINDREL_LDFLAGS}")
endif()
