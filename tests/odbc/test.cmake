marvendo_test(odbc TIMEOUT 120)
