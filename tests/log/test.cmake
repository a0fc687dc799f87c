marvendo_test(log TIMEOUT 240)
