# Sanitizers for every target of the tree (clang): AddressSanitizer and
# UndefinedBehaviorSanitizer by default (QV_SANITIZERS picks others, e.g. "undefined" for a
# fast fuzzing build). Any report stops the program, so a test or the fuzzer cannot run past
# it. With QV_FUZZ the code is also instrumented for libFuzzer's coverage feedback.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "QV_SANITIZE / QV_FUZZ need clang (CXX=clang++)")
endif()
set(QV_SANITIZERS "address,undefined" CACHE STRING "The -fsanitize= list of the sanitizer build")
set(QV_SANITIZE ON)
set(QV_SANITIZER_FLAGS -fsanitize=${QV_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
if(QV_FUZZ)
  list(APPEND QV_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
add_compile_options(${QV_SANITIZER_FLAGS})
add_link_options(-fsanitize=${QV_SANITIZERS})
