marvendo_test(print_faults RESOURCE_LOCK cups TIMEOUT 240)
