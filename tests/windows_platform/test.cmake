# What only Windows does, against the real registry (Wine's, under
# scripts/windows-smoke.sh).
if(NOT WIN32)
  return()
endif()
marvendo_test(windows_platform TIMEOUT 60)
target_link_libraries(tst_windows_platform PRIVATE marvendo_platform marvendo_updatecore advapi32)
