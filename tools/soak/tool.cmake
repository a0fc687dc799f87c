# marvendo-soak: drives the real window on the demo store (scripts/counter-soak.sh).
# A Linux test driver (signals, xvfb-run): not part of a Windows build.
if(NOT UNIX)
  return()
endif()
add_executable(marvendo-soak ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${CMAKE_CURRENT_LIST_DIR}/CounterSoak.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CounterSoak.h
  ${PROJECT_SOURCE_DIR}/tools/demo/DemoSeed.cpp
  ${PROJECT_SOURCE_DIR}/tools/demo/DemoRows.cpp)
target_include_directories(marvendo-soak PRIVATE ${PROJECT_SOURCE_DIR}/tools/demo)
# The window driven as its tests drive it: QtTest events, the observed engine.
target_link_libraries(marvendo-soak PRIVATE marvendo_testsupport)
target_compile_options(marvendo-soak PRIVATE -Wall -Wextra)
set_target_properties(marvendo-soak PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
