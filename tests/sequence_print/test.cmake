marvendo_test(sequence_print RESOURCE_LOCK cups TIMEOUT 240)
