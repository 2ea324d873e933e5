# uttt_embed_network(NAME SYMBOL OUTPUT_VAR): the shipped weights file
# NAME.nnue of this folder becomes a C++ array SYMBOL at build time; the
# generated source's path is set in OUTPUT_VAR. Both the program's build and
# the fuzz build include this, so they embed the same files the same way.
set(UTTT_NNUE_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(uttt_embed_network NAME SYMBOL OUTPUT_VAR)
  set(input ${UTTT_NNUE_SOURCE_DIR}/${NAME}.nnue)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${SYMBOL}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output}
            -DSYMBOL=${SYMBOL} -P ${UTTT_NNUE_SOURCE_DIR}/EmbedFile.cmake
    DEPENDS ${input} ${UTTT_NNUE_SOURCE_DIR}/EmbedFile.cmake
    COMMENT "Embedding the network ${NAME}.nnue")
  set(${OUTPUT_VAR} ${output} PARENT_SCOPE)
endfunction()
