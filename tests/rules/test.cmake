marvendo_test(rules TIMEOUT 60)
