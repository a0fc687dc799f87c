marvendo_test(startup_window TIMEOUT 120)
