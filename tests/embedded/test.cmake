marvendo_test(embedded)
