marvendo_test(attendance_print RESOURCE_LOCK cups TIMEOUT 240)
