add_executable(solvers_test ${CMAKE_CURRENT_LIST_DIR}/solvers_test.cpp)
target_link_libraries(solvers_test PRIVATE calc_quadratic calc_cubic GTest::gtest_main)
gtest_discover_tests(solvers_test)
