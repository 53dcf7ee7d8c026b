# The browser edition's test (tests/web/): the page built afresh with
# Emscripten into this build tree, then driven in Debian's Chromium and
# compared, frame by frame, with this build's program. It needs no display:
# Chromium runs headless.
add_test(NAME web_page
	COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/web_test.sh ${CMAKE_CURRENT_SOURCE_DIR}
		${CMAKE_BINARY_DIR}/web-edition $<TARGET_FILE:braxomel>)
set_tests_properties(web_page PROPERTIES TIMEOUT 1800)

# The maths library: the game's values agree between the two builds.
add_test(NAME web_libm
	COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/libm_test.sh ${CMAKE_CURRENT_SOURCE_DIR}
		${CMAKE_BINARY_DIR}/libm-check)
set_tests_properties(web_libm PROPERTIES TIMEOUT 900)
