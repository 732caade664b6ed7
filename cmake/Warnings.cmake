# SPDX-License-Identifier: Apache-2.0
# Warnings and sanitizers for every target of the project, through one
# interface target.
add_library(lindrel_options INTERFACE)
# LINDREL_WERROR (CI) makes every warning an error.
target_compile_options(lindrel_options INTERFACE -Wall -Wextra -Wshadow -Wconversion)
if(LINDREL_WERROR)
    target_compile_options(lindrel_options INTERFACE -Werror)
endif()
if(LINDREL_SANITIZE)
    target_compile_options(lindrel_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(lindrel_options INTERFACE -fsanitize=address,undefined)
    # GCC's flow analysis sees the sanitizers' checks and reports members of
    # std::function inside the standard library as maybe uninitialised.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(lindrel_options INTERFACE -Wno-maybe-uninitialized)
    endif()
endif()
if(LINDREL_TSAN)
    if(LINDREL_SANITIZE)
        message(FATAL_ERROR "LINDREL_TSAN and LINDREL_SANITIZE cannot be combined")
    endif()
    target_compile_options(lindrel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(lindrel_options INTERFACE -fsanitize=thread)
endif()
if(LINDREL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "LINDREL_FUZZ needs clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
    endif()
    # The core is instrumented for the fuzzer; the targets link its driver.
    target_compile_options(lindrel_options INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer -g)
    target_link_options(lindrel_options INTERFACE -fsanitize=address,undefined)
endif()
