# marvendo-demo: builds and seeds the demo store, and simulates sales on it.
file(GLOB demo_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.cpp ${CMAKE_CURRENT_LIST_DIR}/*.h)
add_executable(marvendo-demo ${demo_sources})
target_link_libraries(marvendo-demo PRIVATE marvendo_app)
target_compile_options(marvendo-demo PRIVATE -Wall -Wextra)
set_target_properties(marvendo-demo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
