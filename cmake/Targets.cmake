# The kinds of target that the tree is made of. A folder's sources are all its .cpp files.

# Defines a target that holds nothing but a precompiled header, for others to reuse.
function(vx_add_precompiled_header name)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/${name}.cpp CONTENT "")
    add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/${name}.cpp)
    target_precompile_headers(${name} PRIVATE ${ARGN})
endfunction()

set(VX_COMMON_HEADERS
    <algorithm> <array> <atomic> <chrono> <condition_variable> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <optional> <span> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
vx_add_precompiled_header(vx_pch ${VX_COMMON_HEADERS})

# What an application needs to run: the launcher and every loadable library.
add_custom_target(runtime ALL)
add_dependencies(runtime RZExe)

# Sets `result` to the sources of the current folder.
function(vx_folder_sources result)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    set(${result} ${sources} PARENT_SCOPE)
endfunction()

# Gives a target the include root and the precompiled header.
function(vx_use_common_settings target)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_precompile_headers(${target} REUSE_FROM vx_pch)
    target_link_libraries(${target} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# vx_add_layer(name [library...]): the current folder as the static library vx_<name>.
function(vx_add_layer name)
    vx_folder_sources(sources)
    add_library(vx_${name} STATIC ${sources} ${PROJECT_BINARY_DIR}/vx_pch.cpp)
    vx_use_common_settings(vx_${name})
    target_link_libraries(vx_${name} PUBLIC ${ARGN})
endfunction()

# vx_add_component(name EXPORTS file SOURCES source... [LIBRARIES library...]): the loadable library <name>.so.
# It exports only what the linker version script `file` names, which must be defined with default visibility.
function(vx_add_component name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" EXPORTS "SOURCES;LIBRARIES")
    cmake_path(ABSOLUTE_PATH arg_EXPORTS)
    add_library(${name} SHARED ${arg_SOURCES})
    vx_use_common_settings(${name})
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    target_link_options(${name} PRIVATE LINKER:--version-script=${arg_EXPORTS} LINKER:-Bsymbolic)
    # Clang leaves the sanitizers' runtime to the program that loads the library.
    if(NOT VX_FUZZ)
        target_link_options(${name} PRIVATE LINKER:--no-undefined)
    endif()
    set_target_properties(${name} PROPERTIES PREFIX "" LINK_DEPENDS ${arg_EXPORTS})
    add_dependencies(runtime ${name})
    install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# Adds each folder directly below `parent` that has a CMakeLists.txt.
function(vx_add_subdirectories parent)
    cmake_path(ABSOLUTE_PATH parent)
    file(GLOB lists CONFIGURE_DEPENDS ${parent}/*/CMakeLists.txt)
    foreach(list ${lists})
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory(${folder})
    endforeach()
endfunction()
