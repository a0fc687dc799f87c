marvendo_test(odbc TIMEOUT 120)
# The test cuts a link with the driver manager's own call.
if(UNIX AND NOT APPLE)
  target_link_libraries(tst_odbc PRIVATE ODBC::ODBC)
elseif(WIN32)
  target_link_libraries(tst_odbc PRIVATE odbc32)
endif()
