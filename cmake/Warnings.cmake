# Warnings and sanitizers for every target of the project, through one
# interface target.
add_library(lindrel_options INTERFACE)
target_compile_options(lindrel_options INTERFACE -Wall -Wextra)
if(LINDREL_SANITIZE)
    target_compile_options(lindrel_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(lindrel_options INTERFACE -fsanitize=address,undefined)
endif()
if(LINDREL_TSAN)
    if(LINDREL_SANITIZE)
        message(FATAL_ERROR "LINDREL_TSAN and LINDREL_SANITIZE cannot be combined")
    endif()
    target_compile_options(lindrel_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(lindrel_options INTERFACE -fsanitize=thread)
endif()
