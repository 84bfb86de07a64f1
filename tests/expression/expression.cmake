add_executable(expression_test
  ${CMAKE_CURRENT_LIST_DIR}/expression_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/compiled_test.cpp)
target_link_libraries(expression_test PRIVATE expression GTest::gtest_main)
gtest_discover_tests(expression_test)
