add_executable(bench_grouping ${CMAKE_CURRENT_LIST_DIR}/bench_grouping.cpp)
target_include_directories(bench_grouping PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_grouping PRIVATE marvendo_app marvendo_salewriter benchmark::benchmark)
