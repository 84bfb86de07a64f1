add_executable(menu_test ${CMAKE_CURRENT_LIST_DIR}/menu_test.cpp)
target_link_libraries(menu_test PRIVATE calc_menu GTest::gtest_main)
gtest_discover_tests(menu_test)
