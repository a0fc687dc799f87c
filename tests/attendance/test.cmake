marvendo_test(attendance TIMEOUT 300)
