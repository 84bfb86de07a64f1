# The differentiator, the integrator and the ordered walk they run on.
add_executable(walk_test ${CMAKE_CURRENT_LIST_DIR}/walk_test.cpp)
target_link_libraries(walk_test PRIVATE expression GTest::gtest_main)
gtest_discover_tests(walk_test)

add_executable(calculus_test ${CMAKE_CURRENT_LIST_DIR}/calculus_test.cpp)
target_link_libraries(calculus_test PRIVATE calc_differentiator calc_integrator GTest::gtest_main)
gtest_discover_tests(calculus_test)
