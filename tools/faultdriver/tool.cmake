# The terminal's real window as a small program that scripts/fault-sweep.sh
# kills at chosen points, and its check of what the store, the printer and
# the start-ups' notices were left with.
# A Linux test driver (signals, xvfb-run): not part of a Windows build.
if(NOT UNIX)
  return()
endif()
add_executable(marvendo-faultdriver ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
# The real window, driven with QtTest's key clicks as a person types.
target_link_libraries(marvendo-faultdriver PRIVATE marvendo_app marvendo_salewriter Qt6::Widgets Qt6::Test)
target_compile_definitions(marvendo-faultdriver PRIVATE MARVENDO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_compile_options(marvendo-faultdriver PRIVATE -Wall -Wextra)
set_target_properties(marvendo-faultdriver PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
