add_library(marvendo_salewriter STATIC ${CMAKE_CURRENT_LIST_DIR}/SaleWriter.cpp ${CMAKE_CURRENT_LIST_DIR}/SaleWriter.h)
target_include_directories(marvendo_salewriter PUBLIC ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(marvendo_salewriter PUBLIC marvendo_storage)
target_compile_options(marvendo_salewriter PRIVATE -Wall -Wextra)
