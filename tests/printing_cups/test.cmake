marvendo_test(printing_cups RESOURCE_LOCK cups TIMEOUT 240)
