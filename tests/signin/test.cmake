marvendo_test(signin TIMEOUT 240)
