# Installation and the Debian package (scripts/package.sh runs cpack).
#
# The program updates itself by replacing its own executable, so it lives in
# a folder of its own: /opt/marvendo/bin holds the module with its updater
# beside it (the update component looks for it there), the publishing tool
# and the demo tool. Installed by the package manager that folder belongs to
# root: the module then leaves its updates to the package manager and says
# so on the "Log" tab.
if(UNIX AND NOT APPLE)
  if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
    set(CMAKE_INSTALL_PREFIX /opt/marvendo CACHE PATH "Install prefix" FORCE)
  endif()

  # Packing installs what is built; it does not build the whole tree (tests,
  # benchmarks) first: scripts/package.sh builds the four programs and the network module.
  set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
  install(TARGETS marvendo marvendo-updater marvendo-publish marvendo-demo RUNTIME DESTINATION bin)
  # Qt Network's module, loaded from beside the executable at the first update transfer.
  install(TARGETS marvendo-net LIBRARY DESTINATION bin)

  # The menu entry and its icon (drawn beside the program's own pictures, as a PNG
  # for the desktop) go where the desktop looks; marvendo on the
  # PATH points into the program's folder.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/linux/marvendo.desktop DESTINATION /usr/share/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/pictures/icon-64x64.png
          DESTINATION /usr/share/icons/hicolor/64x64/apps RENAME marvendo.png)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
  file(CREATE_LINK /opt/marvendo/bin/marvendo ${CMAKE_BINARY_DIR}/packaging/marvendo SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/marvendo DESTINATION /usr/bin)

  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME marvendo)
  set(CPACK_PACKAGE_VENDOR Quintrel)
  set(CPACK_PACKAGE_VERSION ${MARVENDO_VERSION})
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Módulo de balcão: agrupa as vendas de um atendimento e imprime a lista")
  set(CPACK_PACKAGE_DESCRIPTION "Marvendo fica ao lado do ERP da loja (SQL Server): o vendedor entra com seu \
código, agrupa as vendas de um atendimento sob um número e imprime uma lista de produtos consolidada; \
atendimentos passados podem ser consultados e reimpressos.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /opt/marvendo)
  set(CPACK_STRIP_FILES ON)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quintrel <suporte@quintrel.com.br>")
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  # What the executables link is computed; what they open at run time no
  # tool can see: the print system, the signature and package libraries,
  # Qt's SQL drivers, unixODBC and the FreeTDS driver.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libcups2, libssl3, libarchive13, libqt6sql6-sqlite, libqt6sql6-odbc, unixodbc, tdsodbc")
  # Qt's own dialogs in Portuguese, and the faces the report is drawn with.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/linux/postinst)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  include(CPack)
endif()
