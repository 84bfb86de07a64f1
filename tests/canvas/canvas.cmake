add_executable(canvas_test ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp)
target_link_libraries(canvas_test PRIVATE canvas GTest::gtest_main)
gtest_discover_tests(canvas_test)
