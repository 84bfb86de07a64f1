# The differentiator, the integrator and the ordered walk they run on.
add_executable(walk_test ${CMAKE_CURRENT_LIST_DIR}/walk_test.cpp)
target_link_libraries(walk_test PRIVATE expression GTest::gtest_main)
gtest_discover_tests(walk_test)
