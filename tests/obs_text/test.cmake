marvendo_test(obs_text TIMEOUT 60)
