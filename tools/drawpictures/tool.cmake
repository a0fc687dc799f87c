# marvendo-drawpictures: draws the window's pictures into resources/pictures.
# Run it by hand after changing a picture or a size; the program only loads them.
add_executable(marvendo-drawpictures ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(marvendo-drawpictures PRIVATE Qt6::Gui)
target_compile_options(marvendo-drawpictures PRIVATE -Wall -Wextra)
set_target_properties(marvendo-drawpictures PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
