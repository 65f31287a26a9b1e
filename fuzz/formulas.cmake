# Fuzz target of the formula evaluator. Sanitizers come from the build's own
# flags (CMAKE_CXX_FLAGS); with libFuzzer, define
# TAMBLOR_FUZZ_SIN_MAIN and add -fsanitize=fuzzer instead of the small driver.
add_executable(fuzz_formulas ${CMAKE_CURRENT_LIST_DIR}/fuzz_formulas.cpp)
target_link_libraries(fuzz_formulas PRIVATE tamblor_util)
if(TAMBLOR_TESTS)
  add_test(NAME fuzz_formulas
           COMMAND fuzz_formulas -segundos=20 ${CMAKE_CURRENT_LIST_DIR}/corpus/formulas)
  set_tests_properties(fuzz_formulas PROPERTIES TIMEOUT 300)
endif()
