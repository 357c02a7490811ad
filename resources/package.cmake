# The Debian package (cpack -G DEB, or scripts/package.sh): whatever the
# install rules put in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tarvelin developers")
set(CPACK_PACKAGE_CONTACT "The Tarvelin developers <developers@tarvelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "assistant that writes the Modtran 4 input deck (tape5)")
# Lines as the package shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "Tarvelin asks for the values of each card of a Modtran 4 input deck in a
chain of forms, one form per card, and writes the finished deck as the file
tape5, ready for Modtran 4 to read. It also converts a four-column
atmospheric profile into the Card 2C1 layout. tarvelin-check reads a deck
the way Modtran 4 reads it and reports where Modtran 4 would stop or read
other values than meant; tarvelin-deck writes one deck, a sweep or a table
of decks from a template deck, setting fields by name; tarvelin-results
says what a run's result files hold and writes their tables as CSV or
JSON. Modtran 4 itself is not included.

License: MIT.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the program itself (dpkg-shlibdeps). Beside them:
# Qt's platform plugins, which no library links, and a font for the Chinese
# button texts ("确定", "取消"), unreadable without one.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
