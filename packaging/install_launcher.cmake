# Writes the launcher into the install tree. It names the binary by its full path, since a home
# folder's bin is not always on a desktop session's PATH; a path with spaces is quoted as launchers
# read Exec lines, and one with characters that would need escaping falls back to the bare name.
set(SK_EXEC "${CMAKE_INSTALL_PREFIX}/${SK_LAUNCHER_BIN}")
if(NOT SK_EXEC MATCHES "^[A-Za-z0-9_./+@:, -]+$")
  get_filename_component(SK_EXEC "${SK_EXEC}" NAME)
elseif(SK_EXEC MATCHES " ")
  set(SK_EXEC "\"${SK_EXEC}\"")
endif()
set(launcher "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${SK_LAUNCHER_DIR}/${SK_APP_ID}.desktop")
message(STATUS "Installing: ${launcher}")
configure_file("${SK_LAUNCHER_IN}" "${launcher}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")
