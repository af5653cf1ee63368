# Shared helpers for the build. Each source folder is globbed, so adding a
# file never needs an edit of a shared CMakeLists.txt.

function(ambrelet_glob out)
  set(files)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# ambrelet_e2e_test(NAME <name> COMMAND <cmd...>): an end-to-end test that
# runs under its own Xvfb server and carries the CTest label "e2e".
function(ambrelet_e2e_test)
  cmake_parse_arguments(E "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 300)
  endif()
  add_test(NAME ${E_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/e2e/with-xvfb.sh ${E_COMMAND})
  set_tests_properties(${E_NAME} PROPERTIES LABELS "e2e" TIMEOUT ${E_TIMEOUT}
                       ENVIRONMENT "AMBRELET_SOURCE_DIR=${PROJECT_SOURCE_DIR};AMBRELET_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# ambrelet_embed_text(<target> <input> <symbol> <namespace>): compiles the
# text file <input> into <target> as `const char <symbol>[]` (NUL-ended),
# regenerated whenever the file changes.
function(ambrelet_embed_text target input symbol namespace)
  get_filename_component(name ${input} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${name}.cpp)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -DNAMESPACE=${namespace} -P ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/EmbedText.cmake
    COMMENT "Embedding ${name}")
  target_sources(${target} PRIVATE ${output})
endfunction()
