# The installed program (cmake --install BUILD --prefix PREFIX; DESTDIR stages it for a package):
#   bin/Lumovira             the launcher; it finds the application folder from its own
#   bin/Kavrosel             a link to the selector in the application folder
#   lib/lumovira/            the application folder, laid out as the build tree's bin/: the viewer,
#                            the decoder, the selector, plugins/ with uploaders/, and the About
#                            page's licence files (links into the documentation folder)
#   share/applications/, share/mime/packages/, share/metainfo/, share/icons/hicolor/
#   share/doc/lumovira/      the licence texts
# The installed files are listed in install_manifest.txt in the build folder.
install(TARGETS Lumovira DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS lumo_viewer lumo_decoder Kavrosel DESTINATION ${LUMO_INSTALL_APPDIR})
install(TARGETS Tindrel Quillomar LIBRARY DESTINATION ${LUMO_INSTALL_APPDIR}/plugins)
install(TARGETS Ostrevan LIBRARY DESTINATION ${LUMO_INSTALL_APPDIR}/plugins/uploaders)

# Relative links, made here and installed as links, so that they hold under any prefix.
set(links ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${links}/bin ${links}/app)
file(CREATE_LINK ${LUMO_APP_FROM_BIN}/Kavrosel ${links}/bin/Kavrosel SYMBOLIC)
install(FILES ${links}/bin/Kavrosel DESTINATION ${CMAKE_INSTALL_BINDIR})

# The licence texts: those the About page opens (copied beside the built program by options/)
# and the bundled font's.
file(RELATIVE_PATH docFromApp /prefix/${LUMO_INSTALL_APPDIR} /prefix/${LUMO_INSTALL_DOCDIR})
set(aboutLicences LGPL.txt LGPL_EXCEPTION.txt license-fi.txt license-cv.txt)
foreach(name ${aboutLicences})
  install(FILES ${LUMO_BIN_DIR}/${name} DESTINATION ${LUMO_INSTALL_DOCDIR})
  file(CREATE_LINK ${docFromApp}/${name} ${links}/app/${name} SYMBOLIC)
  install(FILES ${links}/app/${name} DESTINATION ${LUMO_INSTALL_APPDIR})
endforeach()
set(fontLicence /usr/share/doc/fonts-dejavu-core/copyright)
if(NOT EXISTS ${fontLicence})
  message(FATAL_ERROR "${fontLicence} is missing: install fonts-dejavu-core")
endif()
install(FILES ${fontLicence} DESTINATION ${LUMO_INSTALL_DOCDIR} RENAME license-dejavu.txt)

# The desktop entry names the installed launcher, so it is written when installing, for the
# prefix given then.
set(entry ${CMAKE_BINARY_DIR}/options/installed/lumovira.desktop)
install(CODE "
  include(\"${CMAKE_SOURCE_DIR}/cmake/LumoDesktopEntry.cmake\")
  lumo_desktop_entry(\"${CMAKE_SOURCE_DIR}/options/lumovira.desktop.in\" \"${entry}\"
    \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/Lumovira\")
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\"
    TYPE FILE FILES \"${entry}\")
")
install(FILES ${CMAKE_SOURCE_DIR}/options/lumovira-mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${CMAKE_BINARY_DIR}/options/org.lumovira.Lumovira.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon "lumovira": the program's own images where they have the size, resources/icons/ the
# others and the drawing (resources/make-app-icons.py).
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(size 16 32 64)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/lu${size}.png
    DESTINATION ${icons}/${size}x${size}/apps RENAME lumovira.png)
endforeach()
foreach(size 48 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/lumovira-${size}.png
    DESTINATION ${icons}/${size}x${size}/apps RENAME lumovira.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/lumovira.svg DESTINATION ${icons}/scalable/apps)
