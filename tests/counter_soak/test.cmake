# The counter soak, short: this build's real window on Xvfb with a window
# manager, keys by xdotool after prints and previews, printed rows against the
# store. Needs the test print system (scripts/cups-test-env.sh start).
add_test(NAME counter_soak COMMAND ${PROJECT_SOURCE_DIR}/scripts/counter-soak.sh ${CMAKE_BINARY_DIR} 3)
set_tests_properties(counter_soak PROPERTIES LABELS x11 RESOURCE_LOCK cups TIMEOUT 420)
