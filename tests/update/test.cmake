marvendo_test(update TIMEOUT 240)
# The tests run the module's --version, the updater and the publishing tool.
add_dependencies(tst_update marvendo marvendo-updater marvendo-publish)
target_compile_definitions(tst_update PRIVATE
  MARVENDO_PROGRAM="$<TARGET_FILE:marvendo>"
  UPDATER_PROGRAM="$<TARGET_FILE:marvendo-updater>"
  PUBLISH_PROGRAM="$<TARGET_FILE:marvendo-publish>")
