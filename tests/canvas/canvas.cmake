add_executable(canvas_test ${CMAKE_CURRENT_LIST_DIR}/canvas_test.cpp)
target_link_libraries(canvas_test PRIVATE canvas GTest::gtest_main)
gtest_discover_tests(canvas_test)

# The test-only program that the window tests drive.
add_executable(canvas_demo ${CMAKE_CURRENT_LIST_DIR}/canvas_demo.cpp)
target_link_libraries(canvas_demo PRIVATE canvas)

# Closes a window as a window manager would; the window tests run without one.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
add_executable(wm_close ${CMAKE_CURRENT_LIST_DIR}/wm_close.cpp)
target_link_libraries(wm_close PRIVATE PkgConfig::X11)
