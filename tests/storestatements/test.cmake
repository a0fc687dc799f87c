marvendo_test(storestatements)
# The demo test runs the built marvendo-demo.
add_dependencies(tst_storestatements marvendo-demo)
