marvendo_test(update TIMEOUT 240)
# The tests run the module's --version, the updater and the publishing tool.
add_dependencies(tst_update marvendo marvendo-updater marvendo-publish)
target_compile_definitions(tst_update PRIVATE
  MARVENDO_PROGRAM="$<TARGET_FILE:marvendo>"
  UPDATER_PROGRAM="$<TARGET_FILE:marvendo-updater>"
  PUBLISH_PROGRAM="$<TARGET_FILE:marvendo-publish>")
if(WIN32)
  # Where a shell script cannot stand in for the updater.
  add_executable(tst_update_standin_updater ${CMAKE_CURRENT_LIST_DIR}/standin/updater.cpp)
  target_link_options(tst_update_standin_updater PRIVATE -static)
  add_dependencies(tst_update tst_update_standin_updater)
  target_compile_definitions(tst_update PRIVATE STANDIN_UPDATER="$<TARGET_FILE:tst_update_standin_updater>")
endif()
