marvendo_test(parameters_faults TIMEOUT 180)
