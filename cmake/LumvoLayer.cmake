# lumvo_layer(NAME DEPS ...): a static library from every source file of the current folder.
function(lumvo_layer name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(lumvo_${name} STATIC ${sources})
    target_include_directories(lumvo_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(lumvo_${name} PUBLIC ${ARG_DEPS})
endfunction()
