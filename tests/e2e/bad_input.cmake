add_executable(dialogue_driver ${CMAKE_CURRENT_LIST_DIR}/dialogue_driver.cpp)
target_link_libraries(dialogue_driver PRIVATE calc_quadratic calc_cubic calc_differentiator calc_integrator)
add_e2e_test(bad_input bad_input.sh $<TARGET_FILE:dialogue_driver> $<TARGET_FILE:plotpad>)
