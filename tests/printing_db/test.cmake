marvendo_test(printing_db TIMEOUT 180)
