include(CMakeFindDependencyMacro)
find_dependency(Qt6Core)
find_dependency(QCoro6Coro PATHS ${CMAKE_CURRENT_LIST_DIR}/.. NO_DEFAULT_PATH)
include("${CMAKE_CURRENT_LIST_DIR}/QCoro6CoreTargets.cmake")
