marvendo_test(command_line TIMEOUT 120)
