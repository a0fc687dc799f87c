marvendo_test(consultation_rules TIMEOUT 60)
