marvendo_test(tsql DIR ${CMAKE_CURRENT_LIST_DIR})
