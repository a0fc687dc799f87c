# marvendo-publish: makes an update key pair, and signs packages with it.
add_executable(marvendo-publish ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/Publish.cpp
               ${CMAKE_CURRENT_LIST_DIR}/Publish.h)
target_link_libraries(marvendo-publish PRIVATE marvendo_updatecore)
target_compile_options(marvendo-publish PRIVATE -Wall -Wextra)
set_target_properties(marvendo-publish PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
