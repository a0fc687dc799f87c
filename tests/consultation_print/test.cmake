marvendo_test(consultation_print RESOURCE_LOCK cups TIMEOUT 240)
