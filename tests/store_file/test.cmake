marvendo_test(store_file TIMEOUT 60)
