marvendo_test(slow_store TIMEOUT 120)
