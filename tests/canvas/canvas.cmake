add_executable(canvas_test ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp)
target_link_libraries(canvas_test PRIVATE canvas GTest::gtest_main)
gtest_discover_tests(canvas_test)

# The test-only program that the window tests drive.
add_executable(canvas_demo ${CMAKE_CURRENT_LIST_DIR}/canvas_demo.cpp)
target_link_libraries(canvas_demo PRIVATE canvas)
