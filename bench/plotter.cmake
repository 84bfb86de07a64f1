add_executable(bench_plotter ${CMAKE_CURRENT_LIST_DIR}/plotter_bench.cpp)
target_link_libraries(bench_plotter PRIVATE graphplotter benchmark::benchmark)
