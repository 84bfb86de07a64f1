add_executable(plotter_tests ${CMAKE_CURRENT_LIST_DIR}/plotter_test.cpp)
target_link_libraries(plotter_tests PRIVATE graphplotter GTest::gtest_main)
gtest_discover_tests(plotter_tests DISCOVERY_TIMEOUT 60)
