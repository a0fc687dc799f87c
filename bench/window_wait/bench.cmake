add_executable(bench_window_wait ${CMAKE_CURRENT_LIST_DIR}/bench_window_wait.cpp)
target_link_libraries(bench_window_wait PRIVATE marvendo_app marvendo_salewriter Qt6::Network)
