marvendo_test(app_startup TIMEOUT 240)
