marvendo_test(printer_journal RESOURCE_LOCK cups TIMEOUT 120)
