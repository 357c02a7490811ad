# The packages, of whatever the install rules put in place: on Linux the
# Debian package (cpack -G DEB, or scripts/package.sh), under /usr; in the
# Windows build the installer for 64-bit Windows (cpack -G NSIS, made by
# scripts/windows.sh).
# Every value reaches the generators as it is written here (the installer's
# quotes and backslashes).
set(CPACK_VERBATIM_VARIABLES ON)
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

if(WIN32)
    set(CPACK_GENERATOR NSIS)
    # The installer's words and places: "Tarvelin" in Program Files (the
    # 64-bit one: it is a 64-bit installer, which Debian's nsis can make),
    # in the Start menu and as the name in "Apps".
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Tarvelin)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Tarvelin)
    set(CPACK_NSIS_PACKAGE_NAME Tarvelin)
    set(CPACK_NSIS_DISPLAY_NAME Tarvelin)
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_MUI_ICON "${TARVELIN_ICO}")
    set(CPACK_NSIS_MUI_UNIICON "${TARVELIN_ICO}")
    set(CPACK_NSIS_INSTALLED_ICON_NAME tarvelin.exe)
    # The choice of the command-line tools' folder (bin) on PATH, off unless chosen.
    set(CPACK_NSIS_MODIFY_PATH ON)
    # A new version replaces the one installed.
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # The Start menu entry, the association of decks and the size in "Apps"
    # are Tarvelin's own steps (windows_installer.nsh).
    set(CPACK_NSIS_DEFINES "
  Target amd64-unicode
  !define TARVELIN_UNINSTALL_KEY \"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\"
  !define TARVELIN_VENDOR_KEY \"Software\\${CPACK_PACKAGE_VENDOR}\"
  !include \"${CMAKE_CURRENT_LIST_DIR}/windows_installer.nsh\"")
    set(CPACK_NSIS_CREATE_ICONS_EXTRA "  !insertmacro TarvelinCreateShortcut")
    # After the uninstaller has removed the program's registry keys.
    set(CPACK_NSIS_DELETE_ICONS_EXTRA "  !insertmacro TarvelinDeleteShortcut
  !insertmacro TarvelinDeleteVendorKey")
    set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "!insertmacro TarvelinChoosePathFromCommandLine")
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "  !insertmacro TarvelinInstall")
    set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "  !insertmacro TarvelinUninstall")
else()
    set(CPACK_GENERATOR DEB)
endif()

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
