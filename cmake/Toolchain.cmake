# Compiler and linker settings common to every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

# The engine, the machine and the sibling libraries each hold their own copy of the base library, so nothing is
# visible outside a library unless its export list names it.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# -fPIC everywhere lets programs and libraries share one precompiled header.
add_compile_options(-fPIC -Wall -Wextra -Werror)

# A coverage build keeps the sources' full paths, by which its report finds them. Its counters are updated
# atomically: threads that share one would otherwise lose counts, and even leave it negative.
option(VX_COVERAGE "Count the lines and branches that the tests run" OFF)
if(VX_COVERAGE)
    add_compile_options(--coverage -fprofile-update=atomic)
    add_link_options(--coverage)
else()
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Unique symbols would keep a library loaded after dlclose. GCC 12 sees overlaps in std::string that are not there.
    add_compile_options(-fno-gnu-unique -Wno-restrict)
endif()

set(VX_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(VX_SANITIZE)
    # Each library has its own type information for the interfaces that it shares, which the vptr check takes for
    # different types.
    add_compile_options(-g1 -fsanitize=${VX_SANITIZE} -fno-sanitize=vptr -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VX_SANITIZE})
endif()

# Only the fuzz targets: everything they link gets the fuzzer's coverage, and the programs take its main.
option(VX_FUZZ "Build only the fuzz targets, with clang" OFF)
if(VX_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "The fuzz targets need clang")
    endif()
    # The warnings that fail a build are those of g++; clang's own ones are only shown.
    add_compile_options(-fsanitize=fuzzer-no-link -Wno-error)
endif()

find_program(VX_CCACHE ccache)
if(VX_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER
        env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${VX_CCACHE})
endif()

find_program(VX_MOLD mold)
if(VX_MOLD)
    add_link_options(-fuse-ld=mold)
endif()

find_package(Threads REQUIRED)
