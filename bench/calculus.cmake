# The integrator's sums: the plain one-thread loop, ours, and the literal evaluator per point.
add_executable(bench_calculus ${CMAKE_CURRENT_LIST_DIR}/calculus_bench.cpp)
target_link_libraries(bench_calculus PRIVATE calc_integrator benchmark::benchmark)
