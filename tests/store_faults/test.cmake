marvendo_test(store_faults TIMEOUT 120)
