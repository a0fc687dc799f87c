marvendo_test(silent_link)
