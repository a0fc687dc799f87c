add_executable(bench_polling ${CMAKE_CURRENT_LIST_DIR}/bench_polling.cpp)
target_include_directories(bench_polling PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(bench_polling PRIVATE marvendo_app benchmark::benchmark)
