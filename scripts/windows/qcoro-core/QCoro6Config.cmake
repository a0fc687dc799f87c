# find_package(QCoro6 COMPONENTS Core ...): one package per component.
foreach(component ${QCoro6_FIND_COMPONENTS})
  find_package(QCoro6${component} PATHS ${CMAKE_CURRENT_LIST_DIR}/.. NO_DEFAULT_PATH)
  if(NOT QCoro6${component}_FOUND AND QCoro6_FIND_REQUIRED_${component})
    set(QCoro6_FOUND FALSE)
    set(QCoro6_NOT_FOUND_MESSAGE "QCoro6 for Windows has no component ${component}")
  endif()
endforeach()
