# The browser edition's tests (tests/web/): the page built afresh with
# Emscripten into this build tree (the fixture web_page), then driven in
# the browsers and compared, frame by frame, with this build's program. Each
# suite, or a part of a long one, is a test of its own, and they run side by
# side. Chromium and Firefox run headless; WebKit gets an X server of its own.
find_program(BRAXOMEL_NODE node REQUIRED)
set(web_dir ${CMAKE_BINARY_DIR}/web-edition)
set(web_args ${web_dir}/web $<TARGET_FILE:braxomel> ${CMAKE_CURRENT_SOURCE_DIR}/tests/golden)

add_test(NAME web_page_build
	COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/build_page.sh ${CMAKE_CURRENT_SOURCE_DIR} ${web_dir})
set_tests_properties(web_page_build PROPERTIES FIXTURES_SETUP web_page TIMEOUT 1800)

# A browser test: NAME runs SUITE (tests/web/SUITE.mjs), in ENGINE if it
# says, or only the part of its tests that TESTS names (suite.mjs's
# BRAXOMEL_WEB_TESTS).
function(braxomel_web_test name suite)
	cmake_parse_arguments(PARSE_ARGV 2 web "" "TESTS;ENGINE" "")
	add_test(NAME ${name}
		COMMAND ${BRAXOMEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/${suite}.mjs ${web_args} ${web_ENGINE})
	set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED web_page TIMEOUT 1800)
	if(web_TESTS)
		set_tests_properties(${name} PROPERTIES ENVIRONMENT "BRAXOMEL_WEB_TESTS=${web_TESTS}")
	endif()
endfunction()

# In Chromium, through its DevTools protocol. The pocket suite is the
# longest: its touch, pad and keyboard tests are one half, the rest (what
# it keeps, offline, scripts, the pace, the server, and whatever is added
# to it later) the other.
set(pocket_hands "^(touches|a held direction|a gamepad|from the keyboard)")
braxomel_web_test(web_chromium_page web_test)
braxomel_web_test(web_chromium_link link_test)
braxomel_web_test(web_chromium_pocket_hands pocket_test TESTS "${pocket_hands}")
braxomel_web_test(web_chromium_pocket_rest pocket_test TESTS "!${pocket_hands}")
braxomel_web_test(web_chromium_watch watch_test)
braxomel_web_test(web_chromium_input input_test)
braxomel_web_test(web_chromium_layout layout_test)
braxomel_web_test(web_chromium_store store_test)
braxomel_web_test(web_chromium_clip clip_test)
foreach(engine chromium firefox)
	braxomel_web_test(web_${engine}_page_clip page_clip_test ENGINE ${engine})
endforeach()

# What a phone's browser must do, in each engine one may be: Firefox over
# WebDriver BiDi, WebKitGTK over WebDriver (under an X server of its own),
# and Chromium beside them through the same calls.
foreach(engine chromium firefox webkit)
	braxomel_web_test(web_${engine}_engine engine_test ENGINE ${engine})
endforeach()

# The program's picture digest and the tests' own, without a browser.
add_test(NAME web_digest
	COMMAND ${BRAXOMEL_NODE} ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/digest_test.mjs $<TARGET_FILE:braxomel>
		${CMAKE_CURRENT_SOURCE_DIR}/tests/golden)

# The maths library: the game's values agree between the two builds.
add_test(NAME web_libm
	COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/web/libm_test.sh ${CMAKE_CURRENT_SOURCE_DIR}
		${CMAKE_BINARY_DIR}/libm-check)
set_tests_properties(web_libm PROPERTIES TIMEOUT 900)
