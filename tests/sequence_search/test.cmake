marvendo_test(sequence_search TIMEOUT 120)
