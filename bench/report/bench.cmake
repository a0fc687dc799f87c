add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/bench_report.cpp)
target_link_libraries(bench_report PRIVATE marvendo_app benchmark::benchmark)
target_include_directories(bench_report PRIVATE ${PROJECT_SOURCE_DIR}/tests)
