add_executable(expression_test
  ${CMAKE_CURRENT_LIST_DIR}/expression_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiled_test.cpp)
target_link_libraries(expression_test PRIVATE expression GTest::gtest_main)
gtest_discover_tests(expression_test)

# The compiled form once more with its baseline kernels only (the library picks the AVX2
# ones wherever the machine has them).
add_executable(expression_baseline_test
  ${CMAKE_SOURCE_DIR}/expression/expression.cpp
  ${CMAKE_SOURCE_DIR}/expression/compiled.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiled_test.cpp)
target_include_directories(expression_baseline_test PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_definitions(expression_baseline_test PRIVATE EXPRESSION_BASELINE_KERNELS)
target_link_libraries(expression_baseline_test PRIVATE GTest::gtest_main Threads::Threads)
gtest_discover_tests(expression_baseline_test TEST_PREFIX baseline.)
