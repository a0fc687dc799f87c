marvendo_test(printing_report TIMEOUT 180)
