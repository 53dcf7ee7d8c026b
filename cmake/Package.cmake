# The Debian package (`make deb`): CPack's DEB generator over the install
# rules. `make deb` configures its build tree as Debian builds packages:
# Release, dpkg-buildflags' hardening, prefix /usr and the program in
# /usr/games.

# The man page is data/braxomel.6's hand-written parts with the entries of
# its OPTIONS and SETTINGS made from the program's table of options, as
# --help's are (program/man_page.cpp).
set(doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
add_executable(braxomel_man_page program/man_page.cpp)
target_link_libraries(braxomel_man_page PRIVATE braxomel_options)
add_custom_command(OUTPUT ${doc_dir}/braxomel.6
	COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
	COMMAND braxomel_man_page ${PROJECT_SOURCE_DIR}/data/braxomel.6 ${doc_dir}/braxomel.6
	DEPENDS braxomel_man_page ${PROJECT_SOURCE_DIR}/data/braxomel.6
	COMMENT "Writing the man page's options and settings from the table"
	VERBATIM)
add_custom_command(OUTPUT ${doc_dir}/changelog
	COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/changelog ${doc_dir}/changelog
	DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
	VERBATIM)

# The man page and the changelog go in compressed, as Debian wants them:
# gzip -9n keeps no name or time stamp, so the same sources give the same
# package. A plain `cmake --install` gets the same files.
set(BRAXOMEL_GZ_DOCS)
foreach(doc braxomel.6 changelog)
	add_custom_command(OUTPUT ${doc_dir}/${doc}.gz
		COMMAND gzip -9nkf ${doc_dir}/${doc}
		DEPENDS ${doc_dir}/${doc}
		COMMENT "Compressing ${doc}"
		VERBATIM)
	list(APPEND BRAXOMEL_GZ_DOCS ${doc_dir}/${doc}.gz)
endforeach()
add_custom_target(braxomel_docs ALL DEPENDS ${BRAXOMEL_GZ_DOCS})
install(FILES ${doc_dir}/braxomel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${doc_dir}/changelog.gz ${PROJECT_SOURCE_DIR}/data/copyright
	DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME braxomel)
set(CPACK_PACKAGE_VENDOR "The BRAXOMEL developers")
set(CPACK_PACKAGE_CONTACT "The BRAXOMEL developers <braxomel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle in a wrap-around well")
set(CPACK_PACKAGE_DESCRIPTION [=[
Seven pieces of four cells fall into a well whose columns wrap around like
a cylinder: push a piece past the right edge and it comes back in at the
left. The well is drawn five times magnified and slides sideways around the
cylinder, every colour drifts through a moving rainbow, and the falling
piece shimmers in random colours. Six well sizes.

The game runs in a window or headless; its keys can come from a script,
and a recorded game replays to the same pictures.

The palette cycles all the time and cleared rows flash the screen: players
sensitive to flashing or flickering light should take care.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends: the libraries the program links, as dpkg-shlibdeps names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Directories the installer creates get 0755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
	OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Run on CPack's staging tree before it is packed: what dh_strip and
# dh_lintian do for a package built from a Debian source package. Plain
# `strip` (CPACK_STRIP_FILES) would leave the compiler's .comment behind.
set(CPACK_BRAXOMEL_STRIP ${CMAKE_STRIP})
set(CPACK_BRAXOMEL_LINTIAN_OVERRIDES ${PROJECT_SOURCE_DIR}/data/lintian-overrides)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/deb_stage.cmake [=[
if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()
set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
file(GLOB programs "${usr}/games/*" "${usr}/bin/*")
foreach(program IN LISTS programs)
	execute_process(COMMAND "${CPACK_BRAXOMEL_STRIP}" --remove-section=.comment --remove-section=.note "${program}"
		COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(overrides "${usr}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(CHMOD "${usr}/share/lintian" "${overrides}" PERMISSIONS
	OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY_FILE "${CPACK_BRAXOMEL_LINTIAN_OVERRIDES}" "${overrides}/${CPACK_PACKAGE_NAME}")
file(CHMOD "${overrides}/${CPACK_PACKAGE_NAME}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
]=])
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_BINARY_DIR}/deb_stage.cmake)

# `make package_source` packs the sources, not the build trees.
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/")
include(CPack)

# Builds the package with `make deb` in a tree of its own and checks it. Once,
# in the normal build: the sanitizers have nothing to add to it.
if(BRAXOMEL_TESTS AND NOT BRAXOMEL_SANITIZE)
	add_test(NAME debian_package
		COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package_test.sh
			${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/package ${PROJECT_VERSION})
	set_tests_properties(debian_package PROPERTIES TIMEOUT 900)
endif()
