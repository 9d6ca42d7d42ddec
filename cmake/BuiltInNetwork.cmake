# The default network (net/default.tsln) built into the programs: a build
# step turns the file into a C++ source, so that no file has to stand
# beside them. Sets BUILTIN_NETWORK_SOURCE to that source for the caller's
# targets. ROOT is the repository's top folder.
function(tessaline_builtin_network ROOT)
  set(input ${ROOT}/net/default.tsln)
  set(output ${CMAKE_BINARY_DIR}/generated/builtin_network.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
            -DNAMESPACE=tess::strong::nnue -DSYMBOL=BuiltInNetworkBytes
            -DSIZE_SYMBOL=BuiltInNetworkSize -P ${ROOT}/cmake/EmbedFile.cmake
    DEPENDS ${input} ${ROOT}/cmake/EmbedFile.cmake
    COMMENT "Building in the default network"
    VERBATIM)
  set(BUILTIN_NETWORK_SOURCE ${output} PARENT_SCOPE)
endfunction()
