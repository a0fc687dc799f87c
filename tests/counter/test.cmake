marvendo_test(counter TIMEOUT 300)
