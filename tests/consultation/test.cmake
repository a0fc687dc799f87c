marvendo_test(consultation TIMEOUT 300)
