# The Debian package, made from this build, unpacked into a clean folder.
add_test(NAME package
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/package-test.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR})
set_tests_properties(package PROPERTIES TIMEOUT 300 LABELS package)
