marvendo_test(terminal_lock TIMEOUT 120)
# The first program of the terminal is the real module, in another process.
add_dependencies(tst_terminal_lock marvendo)
target_compile_definitions(tst_terminal_lock PRIVATE MARVENDO_PROGRAM="$<TARGET_FILE:marvendo>")
