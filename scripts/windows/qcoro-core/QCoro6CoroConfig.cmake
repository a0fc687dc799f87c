include("${CMAKE_CURRENT_LIST_DIR}/QCoro6CoroTargets.cmake")
