marvendo_test(printing TIMEOUT 120)
